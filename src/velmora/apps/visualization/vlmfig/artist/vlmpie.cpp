#include "velmora/apps/visualization/vlmfig/artist/vlmpie.h"

#include "velmora/apps/visualization/vlmfig/artist/recordkit.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/pyformat.h"
#include "h5/h5.h"
#include "plot/axes.h"
#include "plot/colors.h"
#include "plot/mathtext.h"
#include "plot/patches.h"
#include "plot/text.h"

#include <QCoreApplication>

#include <cmath>
#include <unordered_set>

VELMORA_LOGGER("velmora.apps.visualization.vlmfig.artist.vlmpie")

namespace velmora::vlmfig {

using namespace recordkit;

namespace {

Record textparm(const plot::Text &t)
{
    return Record{{QStringLiteral("color"), plot::to_hex(t.get_color(), true)},
                  {QStringLiteral("fontname"), t.get_fontname()},
                  {QStringLiteral("fontstyle"), t.get_fontstyle()},
                  {QStringLiteral("fontweight"), t.get_fontweight()},
                  {QStringLiteral("fontsize"), t.get_fontsize()}};
}

void settextparm(const std::vector<plot::Text *> &texts, const Record &parm, const QString &key)
{
    if (texts.empty()) return;
    const Record &p = part(parm, key);
    const Value &c = color(p, QStringLiteral("color"));
    const QString name = text(p, QStringLiteral("fontname"));
    const QString style = text(p, QStringLiteral("fontstyle"));
    const Value &weight = p.at(QStringLiteral("fontweight"));
    const double fontsize = size(p, QStringLiteral("fontsize"));
    for (plot::Text *t : texts) {
        t->set_color(c);
        t->set_fontname(name);
        t->set_fontstyle(style);
        t->set_fontweight(weight);
        t->set_fontsize(fontsize);
    }
}

// The pie options the element hands to the engine, checked.
Record pieOptions(const Record &initparm, size_t wedges)
{
    Record kw = initparm;
    if (kw.contains(QStringLiteral("labels")))
        throw TypeError(QStringLiteral("pie() got multiple values for keyword argument 'labels'"));
    if (!kw.value(QStringLiteral("autopct")).isText())
        throw ValueError(QCoreApplication::translate("VlmPie", "The pie options need a percentage format (autopct)."));
    const Value explode = kw.value(QStringLiteral("explode"));
    if (!explode.isNull() && numbers(kw, QStringLiteral("explode"), 0).size() != wedges)
        throw ValueError(QStringLiteral("'explode' must be of length 'x'"));
    for (const char *k : {"pctdistance", "labeldistance", "startangle", "radius"})
        if (kw.contains(QLatin1String(k))) number(kw, QLatin1String(k));
    if (kw.contains(QStringLiteral("radius")) && !(number(kw, QStringLiteral("radius")) > 0))
        throw ValueError(QStringLiteral("'radius' must be positive"));
    return kw;
}

} // namespace

VlmPie::VlmPie(QString name, QStringList labels, std::vector<double> sizes, plot::Axes *ax, Record plotparm,
               Record initparm)
    : VlmDataArtist(std::move(name), ax, std::move(plotparm)), labels_(std::move(labels)), sizes_(std::move(sizes)),
      initparm_(std::move(initparm))
{
}

const QLoggingCategory &VlmPie::log() const { return logger(); }

std::vector<plot::Artist *> VlmPie::drawAll(const Record &parm)
{
    if (!ax_) throw ValueError(QStringLiteral("%1: the element has no axes").arg(name()));
    if (sizes_.empty()) throw ValueError(QCoreApplication::translate("VlmPie", "The pie has no wedge to draw."));
    for (double v : sizes_)
        if (!std::isfinite(v)) throw ValueError(QStringLiteral("Wedge sizes 'x' must be finite"));
    Record kw = pieOptions(initparm_, sizes_.size());
    kw.insert(QStringLiteral("labels"), labels_);
    // The wedges keep the colours they have unless the record names others, so the
    // colour cycle is drawn on only by the first drawing.
    QStringList current;
    for (const plot::Wedge *wg : wedges_) current << plot::to_hex(wg->get_facecolor(), true);
    if (current.size() == int(sizes_.size())) kw.insert(QStringLiteral("colors"), current);
    // Only the first drawing frames the pie (limits of 1.25 radii, no ticks, no frame,
    // equal aspect). A record applied later draws the wedges again where they stand and
    // leaves the axes as the user has set them since, as restyling the wedges leaves
    // them: every edit of a colour or font put the limits, ticks and frame back.
    const bool redraw = !wedges_.empty();
    if (redraw) kw.insert(QStringLiteral("frame"), true);
    struct KeepAspect {
        plot::Axes *ax;
        bool on;
        Value aspect;
        QString adjustable;
        ~KeepAspect()
        {
            if (on) ax->set_aspect(aspect, adjustable);
        }
    } keepAspect{ax_, redraw, ax_->get_aspect(), ax_->get_adjustable()};
    const std::vector<plot::Artist *> before = ax_->get_children();
    std::vector<plot::Text *> texts, autotexts;
    std::vector<plot::Wedge *> wedges = ax_->pie(sizes_, kw, &texts, &autotexts);
    // The texts are laid out only when drawn, and math text the parser cannot read made
    // every later drawing of the figure fail, so the window went blank: a wedge's label
    // (a value of the table, "$x^$") is then shown as typed, a percentage format typed
    // in the pie options ("$%1.1f^$") is refused with the parser's reason, and the
    // drawing that made them is taken off again.
    for (plot::Text *t : texts) {
        try {
            plot::require_drawable_math(t->get_text(), QStringLiteral("wedge label"), plot::RcParams::defaults());
        } catch (const ValueError &) {
            t->set_property(QStringLiteral("parse_math"), false);
        }
    }
    for (const plot::Text *t : autotexts)
        plot::require_drawable_math(t->get_text(), QStringLiteral("percentage label"), plot::RcParams::defaults());
    for (plot::Text *t : autotexts) t->set_color(QStringLiteral("#ffffffff"));
    if (!parm.empty()) {
        const List c = colors(part(parm, QStringLiteral("wedges")), QStringLiteral("color"), 0);
        for (size_t i = 0; i < wedges.size() && i < c.size(); ++i) wedges[i]->set_facecolor(c[i]);
        settextparm(texts, parm, QStringLiteral("texts"));
        settextparm(autotexts, parm, QStringLiteral("autotexts"));
    }
    std::vector<plot::Artist *> made(wedges.begin(), wedges.end());
    // The wedges looked up by hash: a search of the list for each text and shadow took
    // the square of the wedges, 46 s for a pie of 200,000 rows.
    const std::unordered_set<plot::Artist *> isWedge(made.begin(), made.end());
    for (plot::Artist *a : addedSince(before))
        if (!isWedge.count(a)) made.push_back(a);
    wedges_ = std::move(wedges);
    texts_ = std::move(texts);
    autotexts_ = std::move(autotexts);
    return made;
}

void VlmPie::create()
{
    plot();
    keep(paramfetchter());
}

Record VlmPie::paramfetchter() const
{
    if (wedges_.empty() || texts_.empty() || autotexts_.empty())
        throw ValueError(QStringLiteral("%1: the pie has no wedges, labels or percentage texts to read").arg(name()));
    List colors;
    for (const plot::Wedge *w : wedges_) colors.push_back(plot::to_hex(w->get_facecolor(), true));
    return Record{{QStringLiteral("wedges"), Record{{QStringLiteral("color"), colors}}},
                  {QStringLiteral("texts"), textparm(*texts_.front())},
                  {QStringLiteral("autotexts"), textparm(*autotexts_.front())}};
}

void VlmPie::save(h5::File &, const h5::Group &group) const
{
    writeTexts(group, QStringLiteral("xdata"), labels_);
    writeArray(group, QStringLiteral("ydata"), sizes_);
    saveinfo(group, QStringList{QStringLiteral("objtype"), QStringLiteral("name"), QStringLiteral("plotparm"), QStringLiteral("initparm"), QStringLiteral("axobname")}, Record{{QStringLiteral("initparm"), initparm_}});
}

void VlmPie::load(plot::Axes *ax, const h5::File &, const h5::Group &group)
{
    const Record info = loadinfo(group);
    needinfo(info, group, {QStringLiteral("initparm")});
    // Earlier figure files hold the labels as an attribute.
    const bool attr = !group.exists(QStringLiteral("xdata")) && group.attrs().contains(QStringLiteral("xdata"));
    QStringList labels = attr ? group.attrs().readTexts(QStringLiteral("xdata")) : readTexts(group, QStringLiteral("xdata"));
    std::vector<double> sizes = readArray(group, QStringLiteral("ydata"));
    // Options that are no record, or that the pie refuses, leave the pie out of the
    // figure read, as a stored look the pie cannot take does (keepsRefusedRecord).
    const Value init = info.at(QStringLiteral("initparm"));
    if (!init.isRecord())
        throw FormatError(QStringLiteral("%1: 'initparm' is no record: %2").arg(group.path(), init.repr()));
    try {
        pieOptions(init.toRecord(), sizes.size());
    } catch (const Error &e) {
        throw FormatError(QStringLiteral("%1: 'initparm': %2").arg(group.path(), errorText(e)));
    }
    labels_ = std::move(labels);
    sizes_ = std::move(sizes);
    initparm_ = init.toRecord();
    loaddrawn(ax, info);
}

std::shared_ptr<VlmDataArtist> VlmPie::clone() const
{
    return std::make_shared<VlmPie>(name(), labels_, sizes_, nullptr, plotparm(), initparm_);
}

std::shared_ptr<VlmPie> VlmPie::copy(const QString &name, plot::Axes *ax) const
{
    auto out = std::static_pointer_cast<VlmPie>(clone());
    placecopy(*out, ax, name);
    return out;
}

} // namespace velmora::vlmfig
