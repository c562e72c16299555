#include "velmora/apps/visualization/vlmfig/artist/vlmstackpg.h"

#include "core/errors.h"
#include "h5/h5.h"
#include "plot/axes.h"
#include "plot/collections.h"

#include <QCoreApplication>

namespace velmora::vlmfig {

VlmStackPg::VlmStackPg(QString name, std::vector<double> x, Columns y, plot::Axes *ax, QStringList longnames,
                       Record plotparm)
    : VlmDataArtist(std::move(name), ax, std::move(plotparm)), x_(std::move(x)), y_(std::move(y)),
      names_(std::move(longnames))
{
}

void VlmStackPg::create()
{
    if (plotparm().empty()) {
        List labels, colors;
        for (size_t k = 0; k < y_.size(); ++k) {
            labels.push_back(k < size_t(names_.size()) ? names_[int(k)] : QStringLiteral("Y%1").arg(k));
            colors.push_back(QStringLiteral("C%1").arg(k));
        }
        keep(Record{{QStringLiteral("labels"), labels}, {QStringLiteral("colors"), colors}, {QStringLiteral("alpha"), 0.8}});
    }
    plot();
}

std::vector<plot::Artist *> VlmStackPg::drawAll(const Record &parm)
{
    if (!ax_) throw ValueError(QStringLiteral("%1: the element has no axes").arg(name()));
    for (const auto &layer : y_)
        if (layer.size() != x_.size())
            throw ValueError(QCoreApplication::translate("PlotBuilder", "Every Y column must have as many values as the X column (%1), not %2.")
                                 .arg(x_.size())
                                 .arg(layer.size()));
    const QStringList labels = parm.value(QStringLiteral("labels")).asStringList();
    Record kw{{QStringLiteral("alpha"), parm.value(QStringLiteral("alpha"), 0.8)}, {QStringLiteral("picker"), true}};
    if (parm.contains(QStringLiteral("colors"))) kw.insert(QStringLiteral("colors"), parm.at(QStringLiteral("colors")));
    std::vector<plot::Artist *> out;
    for (plot::PolyCollection *pc : ax_->stackplot(x_, y_, labels, kw)) out.push_back(pc);
    return out;
}

void VlmStackPg::save(h5::File &hf, const h5::Group &group) const
{
    VlmArtist::save(hf, group);
    writeArray(group, QStringLiteral("xdata"), x_);
    writeColumns(group, QStringLiteral("ydata"), y_);
    writeNames(group, QStringLiteral("longnames"), names_);
}

void VlmStackPg::load(plot::Axes *ax, const h5::File &hf, const h5::Group &group)
{
    x_ = readArray(group, QStringLiteral("xdata"));
    y_ = readColumns(group, QStringLiteral("ydata"));
    names_ = readNames(group, QStringLiteral("longnames"));
    VlmArtist::load(ax, hf, group);
}

std::shared_ptr<VlmDataArtist> VlmStackPg::clone() const
{
    return std::make_shared<VlmStackPg>(name(), x_, y_, nullptr, names_, plotparm());
}

} // namespace velmora::vlmfig
