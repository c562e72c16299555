#include "velmora/apps/visualization/vlmfig/artist/vlmheatmap.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/heatmapparam.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/pyformat.h"
#include "plot/axes.h"
#include "plot/figure.h"
#include "plot/image.h"
#include "plot/render.h"
#include "plot/text.h"
#include "plot/ticker.h"

#include <QCoreApplication>

#include <algorithm>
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

class CellText;

// The values of one heat map: written in one font, the size asked or, where some value
// would not fit its cell, the size at which every value fits (worked out again when
// the cells' size on screen or the resolution changes).
struct CellFont {
    // A text taken away leaves a null in its place, so its going costs nothing whatever
    // the order the texts go in.
    std::vector<CellText *> texts;
    double cellw = -1, cellh = -1, dpi = -1;
    void fit(plot::Renderer *r);
};

// A cell's value, drawn in its heat map's font (CellFont).
class CellText : public plot::Text {
public:
    CellText(double x, double y, const QString &s, const plot::RcParams *rc, double halfw, double halfh,
             std::shared_ptr<CellFont> font)
        : plot::Text(x, y, s, rc), halfw_(halfw), halfh_(halfh), group_(std::move(font)), slot_(group_->texts.size())
    {
        group_->texts.push_back(this);
    }
    // A closing window's axes let their texts go first made first: each looked for and
    // erased from the list, the values of 10^5 rows of three columns took 16 s to go.
    ~CellText() override { group_->texts[slot_] = nullptr; }
    void draw(plot::Renderer &r) override
    {
        group_->fit(&r);
        plot::Text::draw(r);
    }
    // The cell's size on screen.
    std::pair<double, double> cell() const
    {
        const plot::TransformPtr t = axes()->transData();
        const plot::Point a = t->transform(plot::Point{x_ - halfw_, y_ - halfh_});
        const plot::Point b = t->transform(plot::Point{x_ + halfw_, y_ + halfh_});
        return {std::abs(b.x - a.x), std::abs(b.y - a.y)};
    }
    // How much the text at the size asked must shrink to fit its cell (1: it fits).
    double shrink(plot::Renderer *r)
    {
        if (asked_ < 0) asked_ = font_.size;
        setsize(asked_);
        if (!axes() || text_.isEmpty()) return 1;
        const auto [cellw, cellh] = cell();
        const plot::Bbox box = get_window_extent(r);
        if (!(box.width() > 0) || !(box.height() > 0)) return 1;
        return std::min({1.0, 0.9 * cellw / box.width(), 0.8 * cellh / box.height()});
    }
    // Set without marking the figure stale: fitting is part of drawing. The layout kept
    // for the size it has stays (the tight layout has just made it).
    void setsize(double size)
    {
        if (size == font_.size) return;
        font_.size = size;
        cacheDpi_ = -1;
    }
    double asked() const { return asked_ < 0 ? font_.size : asked_; }

private:
    double halfw_, halfh_;
    double asked_ = -1;
    std::shared_ptr<CellFont> group_;
    size_t slot_;   // its place in the group's list
};

void CellFont::fit(plot::Renderer *r)
{
    const auto first = std::find_if(texts.begin(), texts.end(), [](const CellText *t) { return t != nullptr; });
    if (first == texts.end() || !(*first)->axes()) return;
    const auto [w, h] = (*first)->cell();
    const double d = r ? r->dpi() : -1;
    if (w == cellw && h == cellh && d == dpi) return;
    cellw = w;
    cellh = h;
    dpi = d;
    double scale = 1;
    for (CellText *t : texts)
        if (t) scale = std::min(scale, t->shrink(r));
    for (CellText *t : texts)
        if (t) t->setsize(std::max(1.0, t->asked() * scale));
}

// Half the distance to the neighbouring positions (half a unit for a single one).
std::vector<double> halfSteps(const std::vector<double> &p)
{
    std::vector<double> out(p.size(), 0.5);
    for (size_t i = 0; i < p.size(); ++i) {
        double step = 0;
        if (i > 0) step = std::abs(p[i] - p[i - 1]);
        if (i + 1 < p.size()) step = step > 0 ? std::min(step, std::abs(p[i + 1] - p[i])) : std::abs(p[i + 1] - p[i]);
        if (step > 0) out[i] = step / 2;
    }
    return out;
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
    const std::vector<double> hx = halfSteps(x), hy = halfSteps(y);
    auto font = std::make_shared<CellFont>();
    for (size_t r = 0; r < y.size(); ++r)
        for (size_t c = 0; c < x.size(); ++c) {
            const size_t i = r * x.size() + c;
            if (i >= values.size() || !std::isfinite(values[i])) continue;
            const QString ink = luminance(colours[i]) > 0.408 ? QStringLiteral("#262626") : QStringLiteral("white");
            auto t = std::make_unique<CellText>(x[c], y[r], cellText(fmt, values[i]), &ax_->rc(), hx[c], hy[r], font);
            t->set_figure(ax_->get_figure());
            t->set_axes(ax_);
            t->set_transform(ax_->transData());
            t->set_clip_on(false);
            t->set_ha(QStringLiteral("center"));
            t->set_va(QStringLiteral("center"));
            t->set_color(ink);
            texts.push_back(ax_->add_text(std::move(t)));
        }
    return texts;
}

MeshData VlmHeatmap::prepare(const MeshSheet &sheet, const Record &initparm) const
{
    MeshData d = preparemesh(sheet, initparm);
    if (initparm.value(QStringLiteral("xlabel")).asString() != u"Header") return d;
    // "Header": the columns' header texts, their names with their units ("Current/pA"),
    // not letters of the columns left once the labels are taken out.
    QStringList heads;
    for (qsizetype j = qsizetype(firstCellColumn(sheet, initparm)); j < qsizetype(sheet.columns.size()); ++j) {
        const QString name = sheet.names.value(j, sheet.letters.value(j));
        const QString unit = sheet.units.value(j);
        heads << (unit.isEmpty() ? name : QStringLiteral("%1/%2").arg(name, unit));
    }
    d.x.texts = heads;
    d.x.values.clear();
    return d;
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
