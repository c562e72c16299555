#include "velmora/apps/visualization/vlmfig/artist/vlmstackpg.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"

#include "core/errors.h"
#include "h5/h5.h"
#include "plot/axes.h"
#include "plot/collections.h"
#include "plot/colors.h"
#include "plot/font.h"
#include "plot/mathtext.h"
#include "plot/rcparams.h"

#include "velmora/apps/visualization/vlmfig/artist/recordkit.h"
#include "core/logging.h"

#include <QCoreApplication>

VELMORA_LOGGER("velmora.apps.visualization.vlmfig.artist.vlmstackpg")

namespace velmora::vlmfig {

VlmStackPg::VlmStackPg(QString name, std::vector<double> x, Columns y, plot::Axes *ax, QStringList longnames,
                       Record plotparm)
    : VlmDataArtist(std::move(name), ax, std::move(plotparm)), x_(std::move(x)), y_(std::move(y)),
      names_(std::move(longnames))
{
}

const QLoggingCategory &VlmStackPg::log() const { return logger(); }

void VlmStackPg::create()
{
    // A new stack labels its areas with the columns' names, which the record read back
    // keeps: a name in math text the parser cannot read ("$x^$") was drawn, but every
    // record applied to the areas (their settings dialog's) was refused for that label,
    // and the figure read back drew them with their first settings and a warning. Such
    // a name is refused before anything is drawn; a figure file is read as it was.
    for (qsizetype i = 0; i < names_.size() && size_t(i) < y_.size(); ++i) {
        const QString &label = names_[i];
        if (!plot::is_math_text(label)) continue;
        try {
            (void)plot::layout_math(label, plot::FontProperties(), plot::RcParams::defaults(), 72);
        } catch (const Error &e) {
            throw ValueError(QCoreApplication::translate("VlmStackPg", "The column \"%1\" cannot label its stacked area: %2")
                                 .arg(label, e.message()));
        }
    }
    plot();
    keep(paramfetchter());
}

Record VlmStackPg::paramfetchter() const
{
    if (layers_.empty()) throw ValueError(QStringLiteral("%1: the element is not drawn").arg(name()));
    return readback(layers_);
}

Record VlmStackPg::readback(const std::vector<plot::PolyCollection *> &layers)
{
    List fc, ec, labels;
    for (plot::PolyCollection *pc : layers) {
        labels.push_back(pc->get_label());
        const std::vector<plot::Rgba> faces = pc->get_facecolors();
        const QString face = faces.empty() ? QStringLiteral("#00000000") : plot::to_hex(faces.front(), true);
        fc.push_back(face);
        const std::vector<plot::Rgba> edges = pc->get_edgecolors();
        ec.push_back(edges.empty() ? face : plot::to_hex(edges.front(), true));
    }
    const std::vector<double> widths = layers.back()->get_linewidths();
    return Record{{QStringLiteral("fc"), fc},
                  {QStringLiteral("ec"), ec},
                  {QStringLiteral("label"), labels},
                  {QStringLiteral("edgewidth"), widths.empty() ? 0.0 : widths.front()},
                  {QStringLiteral("alpha"), 0.8}};
}

std::vector<plot::Artist *> VlmStackPg::drawAll(const Record &parm)
{
    if (!ax_) throw ValueError(QStringLiteral("%1: the element has no axes").arg(name()));
    for (const auto &layer : y_)
        if (layer.size() != x_.size())
            throw ValueError(QCoreApplication::translate("PlotBuilder", "Every Y column must have as many values as the X column (%1), not %2.")
                                 .arg(x_.size())
                                 .arg(layer.size()));
    Record kw{{QStringLiteral("alpha"), 0.8}, {QStringLiteral("picker"), true}};
    // A record names the colours: the colour cycle is not drawn on again.
    const Value fcv = parm.value(QStringLiteral("fc"));
    bool named = fcv.isList() && fcv.toList().size() >= y_.size();
    if (named)
        for (const Value &c : fcv.toList()) named = named && c.isText() && plot::is_color_like(c);
    if (named) kw.insert(QStringLiteral("colors"), fcv);
    std::vector<plot::PolyCollection *> layers = ax_->stackplot(x_, y_, names_, kw);
    std::vector<plot::Artist *> out(layers.begin(), layers.end());
    // The areas are drawn without an outline, which their record reads back as the face
    // colour. Applied, that record outlined every area in its own colour, so a figure
    // reopened (or copied) drew each area half a line width wider than the stackplot it
    // was. A record that is no more than what these fresh areas read back leaves them as
    // they are; any other is applied whole.
    if (!parm.empty() && !layers.empty() && !(parm == readback(layers))) {
        const size_t n = layers.size();
        const QStringList labels = recordkit::texts(parm, QStringLiteral("label"), n);
        for (const QString &l : labels) checkLabelText(l);   // drawn in the legend
        const List fc = recordkit::colors(parm, QStringLiteral("fc"), n);
        const List ec = recordkit::colors(parm, QStringLiteral("ec"), n);
        const double alpha = recordkit::number(parm, QStringLiteral("alpha"));
        if (alpha < 0 || alpha > 1) throw ValueError(QStringLiteral("'alpha' must be a number from 0 to 1"));
        const double width = recordkit::size(parm, QStringLiteral("edgewidth"));
        for (size_t i = 0; i < n; ++i) {
            layers[i]->set_label(labels[int(i)]);
            layers[i]->set_facecolor(fc[i]);
            layers[i]->set_alpha(alpha);
            layers[i]->set_linewidths({width});
            layers[i]->set_edgecolor(ec[i]);
        }
    }
    layers_ = std::move(layers);
    return out;
}

void VlmStackPg::save(h5::File &hf, const h5::Group &group) const
{
    writeArray(group, QStringLiteral("xdata"), x_);
    writeColumns(group, QStringLiteral("ydata"), y_);
    saveinfo(group, QStringList{QStringLiteral("objtype"), QStringLiteral("name"), QStringLiteral("plotparm"), QStringLiteral("axobname"), QStringLiteral("longnames")}, Record{{QStringLiteral("longnames"), names_}});
}

void VlmStackPg::load(plot::Axes *ax, const h5::File &, const h5::Group &group)
{
    const Record info = loadinfo(group);
    x_ = readArray(group, QStringLiteral("xdata"));
    y_ = readColumns(group, QStringLiteral("ydata"));
    // Earlier figure files hold the long names as an attribute of their own.
    names_ = info.contains(QStringLiteral("longnames")) ? info.value(QStringLiteral("longnames")).asStringList()
                                                        : readNames(group, QStringLiteral("longnames"));
    loaddrawn(ax, info);
}

std::shared_ptr<VlmDataArtist> VlmStackPg::clone() const
{
    return std::make_shared<VlmStackPg>(name(), x_, y_, nullptr, names_, plotparm());
}

} // namespace velmora::vlmfig
