#include "velmora/apps/visualization/vlmfig/artist/vlmheatmap.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/heatmapparam.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/pyformat.h"
#include "plot/axes.h"
#include "plot/image.h"
#include "plot/text.h"
#include "plot/ticker.h"

#include <QCoreApplication>

#include <cmath>

VELMORA_LOGGER("velmora.apps.visualization.vlmfig.artist.vlmheatmap")

namespace velmora::vlmfig {

namespace {

// The value as the answers' format writes it.
QString cellText(const QString &fmt, double v)
{
    if (fmt.isEmpty()) return formatPyFloat(v);
    return plot::StrMethodFormatter(QStringLiteral("{x:%1}").arg(fmt))(v);
}

// Relative luminance of an sRGB colour (0 black .. 1 white).
double luminance(const plot::Rgba &c)
{
    const auto lin = [](double u) { return u <= 0.03928 ? u / 12.92 : std::pow((u + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

} // namespace

VlmHeatmap::VlmHeatmap(QString name, std::optional<MeshSheet> sheet, plot::Axes *ax)
    : VlmColormesh(std::move(name), std::move(sheet), ax)
{
}

VlmHeatmap::VlmHeatmap(QString name, MeshData data, Record initparm, plot::Axes *ax, Record plotparm)
    : VlmColormesh(std::move(name), std::move(data), std::move(initparm), ax, std::move(plotparm))
{
}

const QLoggingCategory &VlmHeatmap::log() const { return logger(); }

VlmColormesh::InitAsk &VlmHeatmap::askInitparm()
{
    static InitAsk ask;
    return ask;
}

void VlmHeatmap::checkInit(const Record &initparm)
{
    const Value fmt = initparm.value(QStringLiteral("fmt"), QString());
    if (!fmt.isText())
        throw ValueError(QCoreApplication::translate("VlmHeatmap", "The cell format must be a text."));
    try {
        cellText(fmt.toString(), 1.5);
    } catch (const std::exception &) {
        throw ValueError(QCoreApplication::translate("VlmHeatmap", "The cell format \"%1\" cannot write a number.").arg(fmt.toString()));
    }
}

std::optional<Record> VlmHeatmap::askInit() const
{
    std::optional<Record> answer = askInitparm() ? askInitparm()() : figureeditwidget::HeatmapParam().getValue();
    if (answer) {
        answer->remove(QStringLiteral("trs"));   // a heat map is never transposed
        checkInit(*answer);
    }
    return answer;
}

std::vector<plot::Artist *> VlmHeatmap::decorate(plot::QuadMesh *qm, const std::vector<double> &x, const std::vector<double> &y)
{
    if (!initparm().value(QStringLiteral("annot")).truthy()) return {};
    const QString fmt = initparm().value(QStringLiteral("fmt"), QString()).asString();
    const std::vector<double> &values = qm->get_array();
    const std::vector<plot::Rgba> colours = qm->to_rgba(values);
    std::vector<plot::Artist *> texts;
    texts.reserve(values.size());
    for (size_t r = 0; r < y.size(); ++r)
        for (size_t c = 0; c < x.size(); ++c) {
            const size_t i = r * x.size() + c;
            if (i >= values.size() || !std::isfinite(values[i])) continue;
            const QString ink = luminance(colours[i]) > 0.408 ? QStringLiteral("#262626") : QStringLiteral("white");
            texts.push_back(ax_->text(x[c], y[r], cellText(fmt, values[i]),
                                      Record{{QStringLiteral("ha"), QStringLiteral("center")},
                                             {QStringLiteral("va"), QStringLiteral("center")},
                                             {QStringLiteral("color"), ink}}));
        }
    return texts;
}

void VlmHeatmap::load(plot::Axes *ax, const h5::File &hf, const h5::Group &group)
{
    VlmColormesh::load(ax, hf, group);
}

Record VlmHeatmap::takeninit(const Value &init, QString &why) const
{
    // A cell format that cannot write a number used to leave the heat map out of the
    // figure: it is drawn without cell texts now and keeps the stored options.
    Record out = VlmColormesh::takeninit(init, why);
    if (!why.isEmpty()) return out;
    try {
        checkInit(out);
    } catch (const Error &e) {
        why = errorText(e);
        out.remove(QStringLiteral("annot"));
        out.remove(QStringLiteral("fmt"));
    }
    return out;
}

std::shared_ptr<VlmDataArtist> VlmHeatmap::clone() const
{
    return std::make_shared<VlmHeatmap>(name(), data(), initparm(), nullptr, plotparm());
}

} // namespace velmora::vlmfig
