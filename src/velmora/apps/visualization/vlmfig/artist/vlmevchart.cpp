#include "velmora/apps/visualization/vlmfig/artist/vlmevchart.h"

#include "core/errors.h"
#include "h5/h5.h"
#include "plot/axes.h"
#include "plot/distributions.h"

#include <QCoreApplication>
#include <QInputDialog>

#include <cmath>

namespace velmora::vlmfig {

namespace {

QString trc(const char *text) { return QCoreApplication::translate("VlmEvent", text); }

std::optional<QString> dialogOrientation()
{
    bool ok = false;
    const QString item = QInputDialog::getItem(nullptr, trc("Set Plot orientation"), trc("orientation:"),
                                               {QStringLiteral("horizontal"), QStringLiteral("vertical")}, 0, false, &ok);
    if (!ok) return std::nullopt;
    return item;
}

} // namespace

VlmEvent::OrientationAsk &VlmEvent::askOrientation()
{
    static OrientationAsk ask = dialogOrientation;
    return ask;
}

VlmEvent::VlmEvent(QString name, Columns z, plot::Axes *ax, QStringList longnames, Record plotparm)
    : VlmDataArtist(std::move(name), ax, std::move(plotparm)), z_(std::move(z)), names_(std::move(longnames))
{
}

QString VlmEvent::orientation() const { return plotparm().value(QStringLiteral("orientation")).asString(); }

void VlmEvent::create()
{
    Record parm = plotparm();
    if (!parm.contains(QStringLiteral("orientation"))) {
        const std::optional<QString> chosen = askOrientation() ? askOrientation()() : std::nullopt;
        parm.insert(QStringLiteral("orientation"), chosen && *chosen == u"vertical" ? QStringLiteral("vertical")
                                                                                     : QStringLiteral("horizontal"));
    }
    if (!parm.contains(QStringLiteral("colors"))) {
        List colors;
        for (size_t k = 0; k < z_.size(); ++k) colors.push_back(QStringLiteral("C%1").arg(k));
        parm.insert(QStringLiteral("colors"), colors);
    }
    if (!parm.contains(QStringLiteral("linestyles"))) parm.insert(QStringLiteral("linestyles"), QStringLiteral("solid"));
    keep(parm);
    plot();
    const bool horizontal = orientation() == u"horizontal";
    ax_->set_xlabel(horizontal ? QStringLiteral("Values") : QStringLiteral("Items"));
    ax_->set_ylabel(horizontal ? QStringLiteral("Items") : QStringLiteral("Values"));
}

std::vector<plot::Artist *> VlmEvent::drawAll(const Record &parm)
{
    if (!ax_) throw ValueError(QStringLiteral("%1: the element has no axes").arg(name()));
    const QString o = parm.value(QStringLiteral("orientation"), QStringLiteral("horizontal")).asString();
    if (o != u"horizontal" && o != u"vertical")
        throw ValueError(QStringLiteral("'orientation' must be 'horizontal' or 'vertical', not %1").arg(o));
    Columns positions;
    for (const auto &col : z_) {
        std::vector<double> p;
        for (double v : col)
            if (std::isfinite(v)) p.push_back(v);
        positions.push_back(std::move(p));
    }
    Record kw{{QStringLiteral("orientation"), o},
              {QStringLiteral("linestyles"), parm.value(QStringLiteral("linestyles"), QStringLiteral("solid"))}};
    if (parm.contains(QStringLiteral("colors"))) kw.insert(QStringLiteral("colors"), parm.at(QStringLiteral("colors")));
    std::vector<plot::Artist *> out;
    for (plot::EventCollection *c : ax_->eventplot(positions, kw)) out.push_back(c);
    return out;
}

void VlmEvent::save(h5::File &hf, const h5::Group &group) const
{
    VlmArtist::save(hf, group);
    writeColumns(group, QStringLiteral("zdata"), z_);
    writeNames(group, QStringLiteral("longnames"), names_);
}

void VlmEvent::load(plot::Axes *ax, const h5::File &hf, const h5::Group &group)
{
    z_ = readColumns(group, QStringLiteral("zdata"));
    names_ = readNames(group, QStringLiteral("longnames"));
    VlmArtist::load(ax, hf, group);
}

std::shared_ptr<VlmDataArtist> VlmEvent::clone() const
{
    return std::make_shared<VlmEvent>(name(), z_, nullptr, names_, plotparm());
}

} // namespace velmora::vlmfig
