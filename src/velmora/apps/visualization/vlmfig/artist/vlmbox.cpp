/*
 * Draws a box plot of data columns on a set of axes and turns its look into a record and back.
 * Drawing goes from the cached statistics to one outline and its lines per column, and the
 * resulting pointers are grouped by role in parts_. Reading a record needs those groups filled, so
 * create() draws before it calls paramfetchter(). The options in initparm_ fix the shape (notch,
 * means, direction), while the record restyles parts that already exist. Loading replaces columns,
 * names and options before it draws, and drops the cached statistics with them.
 */
#include "velmora/apps/visualization/vlmfig/artist/vlmbox.h"

#include "velmora/apps/visualization/figureeditwidget/mpltool/artistparamkit.h"
#include "velmora/apps/visualization/vlmfig/artist/recordkit.h"

#include "core/errors.h"
#include "core/logging.h"
#include "h5/h5.h"
#include "plot/axes.h"
#include "plot/colors.h"
#include "plot/lines.h"
#include "plot/patches.h"
#include "plot/geometry.h"
#include "plot/rcparams.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

VELMORA_LOGGER("velmora.apps.visualization.vlmfig.artist.vlmbox")

namespace velmora::vlmfig {

using namespace recordkit;

namespace {

// The rc defaults of one part ("boxplot.<part>props.*").
Record rcPart(const plot::RcParams &rc, const char *part, bool markers)
{
    Record out;
    for (const char *k : {"color", "linewidth", "linestyle", "marker", "markerfacecolor", "markeredgecolor",
                          "markeredgewidth", "markersize"}) {
        // Part "cap" and key "color" give "boxplot.capprops.color". Keys the rc set lacks are left
        // out, and with markers false so are the keys that begin with "marker", which keeps
        // whiskers, caps and medians plain lines.
        const QString key = QStringLiteral("boxplot.%1props.%2").arg(QLatin1String(part), QLatin1String(k));
        if (!rc.contains(key) || (!markers && QLatin1String(k).startsWith(QLatin1String("marker")))) continue;
        out.insert(QLatin1String(k), rc.get(key));
    }
    return out;
}

std::optional<Record> dialogInitparm()
{
    figureeditwidget::GetboxInitParm dialog;
    return dialog.getValue();
}

// Writes a record onto drawn parts. The line groups and the means are looked up in the record only
// when such parts were drawn, so a plot without means takes a record that has no "means". Fliers
// are not touched.
void applyboxparm(const BoxParts &parts, const Record &p)
{
    const Record &box = part(p, QStringLiteral("box"));
    const List fc = colors(box, QStringLiteral("fc"), 0);
    if (!parts.boxes.empty() && !fc.empty()) {
        const double lw = size(box, QStringLiteral("linewidth"));
        const Value &ec = color(box, QStringLiteral("ec"));
        // Stops at the shorter of the two lists. With three boxes and two colours the third box
        // keeps its line width and edge colour too, not just its face.
        for (size_t i = 0; i < parts.boxes.size() && i < fc.size(); ++i) {
            parts.boxes[i]->set_linewidth(lw);
            parts.boxes[i]->set_facecolor(fc[i]);
            parts.boxes[i]->set_edgecolor(ec);
        }
    }
    // The width key is a parameter because caps store it as "linewidth" while medians and whiskers
    // store it as "lw". These names must match the ones getboxparm() writes through lineparm().
    const auto lines = [&](const std::vector<plot::Line2D *> &items, const char *key, const char *width) {
        if (items.empty()) return;
        const Record &r = part(p, QLatin1String(key));
        const double lw = size(r, QLatin1String(width));
        const Value &lc = color(r, QStringLiteral("lc"));
        for (plot::Line2D *l : items) {
            l->set_linewidth(lw);
            l->set_color(lc);
        }
    };
    lines(parts.caps, "caps", "linewidth");
    if (!parts.means.empty()) {
        const Record &m = part(p, QStringLiteral("means"));
        const double ms = size(m, QStringLiteral("markersize")), ew = size(m, QStringLiteral("ew"));
        const Value &ec = color(m, QStringLiteral("ec")), &fc = color(m, QStringLiteral("fc"));
        for (plot::Line2D *l : parts.means) {
            l->set_marker(m.at(QStringLiteral("marker")));
            l->set_markersize(ms);
            l->set_markeredgecolor(ec);
            l->set_markerfacecolor(fc);
            l->set_markeredgewidth(ew);
        }
    }
    lines(parts.medians, "medians", "lw");
    lines(parts.whiskers, "whiskers", "lw");
}

// The reading side of the lines helper in applyboxparm(): the same width key, and the colour under
// "lc".
Record lineparm(const plot::Line2D &l, const char *width)
{
    return Record{{QLatin1String(width), l.get_linewidth()}, {QStringLiteral("lc"), hex(l.get_color())}};
}

} // namespace

VlmBoxPatch::InitAsk &VlmBoxPatch::askInitparm()
{
    // One function object serves all box elements. Callers get a reference to it, so assigning to
    // the result replaces the question for the whole process.
    static InitAsk ask = dialogInitparm;
    return ask;
}

VlmBoxPatch::VlmBoxPatch(QString name, Columns z, plot::Axes *ax, QStringList longnames, Record plotparm, Record initparm)
    : VlmDataArtist(std::move(name), ax, std::move(plotparm)), z_(std::move(z)), names_(std::move(longnames)),
      initparm_(std::move(initparm))
{
}

const QLoggingCategory &VlmBoxPatch::log() const { return logger(); }

const std::vector<diststats::BoxStats> &VlmBoxPatch::stats() const
{
    // The number of columns is the sole sign that the cache is out of date, so code that replaces
    // z_ has to clear stats_ as well. Results are gathered in a local vector first, so an
    // exception on the way leaves the cache as it was.
    if (stats_.size() != z_.size()) {
        std::vector<diststats::BoxStats> out(z_.size());
        forFiniteColumns(z_, names_, logger(), [&](size_t i, const std::vector<double> &v) { out[i] = diststats::boxStats(v); }, true);
        stats_ = std::move(out);
    }
    return stats_;
}

std::vector<plot::Artist *> VlmBoxPatch::drawAll(const Record &parm)
{
    // These checks come before anything is added to the axes, so a refused drawing leaves no stray
    // parts behind.
    if (!ax_) throw ValueError(QStringLiteral("%1: the element has no axes").arg(name()));
    if (z_.empty()) throw ValueError(QStringLiteral("%1: the element has no columns to draw").arg(name()));
    if (size_t(names_.size()) != z_.size()) throw ValueError(QStringLiteral("Dimensions of labels and X must be compatible"));
    // An option the record lacks is boxplot's default.
    const bool notch = initparm_.value(QStringLiteral("notch"), false).truthy();
    const bool showmeans = initparm_.value(QStringLiteral("showmeans"), false).truthy();
    const bool vert = initparm_.value(QStringLiteral("vert"), true).truthy();
    const std::vector<diststats::BoxStats> &st = stats();

    const plot::RcParams &rc = ax_->rc();
    // A box is a filled patch, so the rc colour of the box props becomes its edge colour, and its
    // face comes from the general patch setting.
    Record boxKw{{QStringLiteral("edgecolor"), rc.get(QStringLiteral("boxplot.boxprops.color"))},
                 {QStringLiteral("facecolor"), rc.get(QStringLiteral("patch.facecolor"))},
                 {QStringLiteral("linewidth"), rc.get(QStringLiteral("boxplot.boxprops.linewidth"))},
                 {QStringLiteral("linestyle"), rc.get(QStringLiteral("boxplot.boxprops.linestyle"))}};
    const Record whiskerKw = rcPart(rc, "whisker", false), capKw = rcPart(rc, "cap", false),
                 medianKw = rcPart(rc, "median", false);
    Record meanKw = rcPart(rc, "mean", true), flierKw = rcPart(rc, "flier", true);
    // Means and fliers show as markers alone; a line style would join the fliers of a column with
    // a stroke.
    meanKw.insert(QStringLiteral("linestyle"), QStringLiteral("none"));
    flierKw.insert(QStringLiteral("linestyle"), QStringLiteral("none"));

    const size_t n = st.size();
    const double ptp = double(n) - 1;
    // The box width grows with the number of boxes within limits: one box gives 0.15, three give
    // 0.15 * 2 = 0.3, and five would give 0.6 but are held at 0.5. Caps are half as wide. The
    // count is made a double before 1 is taken off.
    const double width = std::clamp(0.15 * ptp, 0.15, 0.5), capwidth = 0.5 * width;
    BoxParts parts;
    std::vector<plot::Artist *> made;
    // Takes coordinates as for upright boxes and swaps them itself for horizontal ones, so callers
    // must not swap. props is a copy, so the zorder put in does not reach the record shared by the
    // other boxes.
    const auto line = [&](std::vector<double> xs, std::vector<double> ys, Record props, double z) {
        if (!vert) std::swap(xs, ys);
        props.insert(QStringLiteral("zorder"), z);
        plot::Line2D *l = ax_->plot(xs, ys, QString(), props);
        made.push_back(l);
        return l;
    };
    for (size_t i = 0; i < n; ++i) {
        const diststats::BoxStats &s = st[i];
        const double pos = double(i + 1);
        const double left = pos - width * 0.5, right = pos + width * 0.5;
        std::vector<double> bx, by, mx;
        if (notch) {
            // The outline runs up the right side, in to the waist at the median between cilo and
            // cihi, and back down the left side the same way. At position 2 with width 0.3 the box
            // spans 1.85 to 2.15 and the waist 1.925 to 2.075, which is also the length of the
            // median line.
            const double nl = pos - width * 0.25, nr = pos + width * 0.25;
            bx = {left, right, right, nr, right, right, left, left, nl, left, left};
            by = {s.q1, s.q1, s.cilo, s.med, s.cihi, s.q3, s.q3, s.cihi, s.med, s.cilo, s.q1};
            mx = {nl, nr};
        } else {
            bx = {left, right, right, left, left};
            by = {s.q1, s.q1, s.q3, s.q3, s.q1};
            mx = {left, right};
        }
        // Turns the outline for horizontal boxes. mx stays as it is, because the line helper swaps
        // its own coordinates.
        if (!vert) std::swap(bx, by);
        std::vector<plot::Point> pts;
        for (size_t k = 0; k < bx.size(); ++k) pts.push_back({bx[k], by[k]});
        auto patch = std::make_unique<plot::PathPatch>(plot::Path::polygon(pts, true), &rc);
        patch->set(boxKw);
        patch->set_zorder(2);
        // The axes take ownership of the patch here; the pointers in parts and made only refer to
        // it.
        plot::Patch *box = static_cast<plot::Patch *>(ax_->add_patch(std::move(patch)));
        parts.boxes.push_back(box);
        made.push_back(box);
        // The lower whisker and cap go in before the upper ones, so box i has entries 2i and 2i +
        // 1 in both lists. Medians and fliers have one entry per box.
        parts.whiskers.push_back(line({pos, pos}, {s.q1, s.whislo}, whiskerKw, 2));
        parts.whiskers.push_back(line({pos, pos}, {s.q3, s.whishi}, whiskerKw, 2));
        parts.caps.push_back(line({pos - capwidth * 0.5, pos + capwidth * 0.5}, {s.whislo, s.whislo}, capKw, 2));
        parts.caps.push_back(line({pos - capwidth * 0.5, pos + capwidth * 0.5}, {s.whishi, s.whishi}, capKw, 2));
        // The order 2.1 puts medians and means above the filled box at 2, which could otherwise
        // cover them.
        parts.medians.push_back(line(mx, {s.med, s.med}, medianKw, 2.1));
        if (showmeans) parts.means.push_back(line({pos}, {s.mean}, meanKw, 2.1));
        // The box position is repeated once per flier so both lists have equal length. A column
        // without fliers still adds an empty line, which keeps the list in step with the boxes.
        parts.fliers.push_back(line(std::vector<double>(s.fliers.size(), pos), s.fliers, flierKw, 2));
    }
    // Half a unit beside the outer boxes, the boxes' labels on their axis.
    std::vector<double> positions;
    for (size_t i = 0; i < n; ++i) positions.push_back(double(i + 1));
    // Three boxes reach from 0.5 to 3.5 along their axis. The flags limit the update to that axis,
    // so the placeholder 0.0 of the other one does not pull the value range to zero.
    if (vert) ax_->update_datalim({{0.5, 0.0}, {double(n) + 0.5, 0.0}}, true, false);
    else ax_->update_datalim({{0.0, 0.5}, {0.0, double(n) + 0.5}}, false, true);
    for (size_t i = 0; i < n; ++i) {
        // Sticky edges stop autoscaling from adding a margin beyond them. The box at 2 gets 1.5
        // and 2.5, so the outermost edges agree with the data limits set above.
        auto &sticky = vert ? parts.medians[i]->sticky_x() : parts.medians[i]->sticky_y();
        sticky = {positions[i] - 0.5, positions[i] + 0.5};
    }
    // The boxes' names are set as they are first drawn; a record applied later draws
    // them again in place, and setting the ticks once more widened a view the user had
    // zoomed in to a few boxes so as to take in every tick.
    if (parts_.boxes.empty()) {
        if (vert) ax_->set_xticks(positions, names_);
        else ax_->set_yticks(positions, names_);
    }
    ax_->request_autoscale_view();
    // An empty record leaves the rc styling. parts_ is replaced after this, since the tick test
    // above needs the former drawing and a record that fails here must not change it.
    if (!parm.empty()) setboxparm(parts, parm);
    parts_ = std::move(parts);
    return made;
}

void VlmBoxPatch::ask()
{
    // An empty function counts as a cancelled question.
    const std::optional<Record> chosen = askInitparm() ? askInitparm()() : std::nullopt;
    initparm_ = chosen ? *chosen
                       : Record{{QStringLiteral("notch"), true}, {QStringLiteral("showmeans"), true}, {QStringLiteral("vert"), true}};
}

void VlmBoxPatch::create()
{
    // Columns without values are said before anything is asked.
    (void)stats();
    if (initparm_.empty()) ask();
    // Drawing comes before paramfetchter(), which reads the record from the drawn parts and
    // refuses an element without boxes.
    plot();
    keep(paramfetchter());
    const bool vert = initparm_.at(QStringLiteral("vert")).truthy();
    // The axis names in the interface's language.
    const QString items = QCoreApplication::translate("VlmBoxPatch", "Items");
    const QString values = QCoreApplication::translate("VlmBoxPatch", "Values");
    ax_->set_xlabel(vert ? items : values);
    ax_->set_ylabel(vert ? values : items);
}

Record VlmBoxPatch::paramfetchter() const
{
    if (parts_.boxes.empty()) throw ValueError(QStringLiteral("%1: the element is not drawn").arg(name()));
    return getboxparm(parts_);
}

// The first item of a group stands for the whole group; only the face colours are read box by box.
// Groups without parts are left out of the record. The flag given to to_hex keeps the alpha
// channel, so a translucent box stays so when the record is applied again.
Record VlmBoxPatch::getboxparm(const BoxParts &bplot2)
{
    if (bplot2.boxes.empty()) throw ValueError(QStringLiteral("the box plot has no boxes to read"));
    const plot::Patch *first = bplot2.boxes.front();
    List fc;
    for (const plot::Patch *b : bplot2.boxes) fc.push_back(plot::to_hex(b->get_facecolor(), true));
    Record out{{QStringLiteral("box"),
                Record{{QStringLiteral("linewidth"), first->get_linewidth()},
                       {QStringLiteral("fc"), fc},
                       {QStringLiteral("ec"), plot::to_hex(first->get_edgecolor(), true)}}}};
    if (!bplot2.caps.empty()) out.insert(QStringLiteral("caps"), lineparm(*bplot2.caps.front(), "linewidth"));
    if (!bplot2.means.empty()) {
        const plot::Line2D &m = *bplot2.means.front();
        out.insert(QStringLiteral("means"), Record{{QStringLiteral("marker"), m.get_marker()},
                                                   {QStringLiteral("markersize"), m.get_markersize()},
                                                   {QStringLiteral("ec"), hex(m.get_markeredgecolor())},
                                                   {QStringLiteral("fc"), hex(m.get_markerfacecolor())},
                                                   {QStringLiteral("ew"), m.get_markeredgewidth()}});
    }
    if (!bplot2.medians.empty()) out.insert(QStringLiteral("medians"), lineparm(*bplot2.medians.front(), "lw"));
    if (!bplot2.whiskers.empty()) out.insert(QStringLiteral("whiskers"), lineparm(*bplot2.whiskers.front(), "lw"));
    return out;
}

void VlmBoxPatch::setboxparm(const BoxParts &obj, const Record &newparm) { applyboxparm(obj, newparm); }

void VlmBoxPatch::save(h5::File &, const h5::Group &group) const
{
    // The statistics are not stored; they follow from the columns and are computed again after
    // loading.
    writeColumns(group, QStringLiteral("zdata"), z_);
    saveinfo(group, QStringList{QStringLiteral("objtype"), QStringLiteral("name"), QStringLiteral("longnames"), QStringLiteral("plotparm"), QStringLiteral("axobname"), QStringLiteral("initparm")},
             Record{{QStringLiteral("longnames"), names_}, {QStringLiteral("initparm"), initparm_}});
}

void VlmBoxPatch::load(plot::Axes *ax, const h5::File &, const h5::Group &group)
{
    // The options are checked and the columns read into a local before any member changes, so a
    // group refused up to there leaves the element as it was.
    const Record info = loadinfo(group);
    needinfo(info, group, {QStringLiteral("initparm")});
    const Value init = info.at(QStringLiteral("initparm"));
    // Drawing options that are none are asked, as for a new box plot; options of
    // another kind leave it out of the figure read. Options that lack one of the three
    // draw as boxplot's defaults do.
    if (!init.isNull() && !init.isRecord())
        throw FormatError(QStringLiteral("%1: 'initparm' is no record: %2").arg(group.path(), init.repr()));
    Columns z = readColumns(group, QStringLiteral("zdata"));
    z_ = std::move(z);
    // Needed even when the new data have as many columns as the old, because stats() compares just
    // the counts and would go on returning the old boxes.
    stats_.clear();
    names_ = info.value(QStringLiteral("longnames")).asStringList();
    if (init.isNull()) {
        (void)stats();
        ask();
    } else {
        initparm_ = init.toRecord();
    }
    // Comes last, since drawing uses the columns, names and options set above.
    loaddrawn(ax, info);
}

std::shared_ptr<VlmDataArtist> VlmBoxPatch::clone() const
{
    // The copy has no axes and no drawn parts, so its own first drawing sets the tick names. The
    // statistics are handed over to spare computing them again.
    auto out = std::make_shared<VlmBoxPatch>(name(), z_, nullptr, names_, plotparm(), initparm_);
    out->stats_ = stats_;
    return out;
}

std::shared_ptr<VlmBoxPatch> VlmBoxPatch::copy(const QString &name, plot::Axes *ax) const
{
    // The cast holds because clone() above makes a VlmBoxPatch; a subclass with its own clone()
    // must return a type derived from it.
    auto out = std::static_pointer_cast<VlmBoxPatch>(clone());
    placecopy(*out, ax, name);
    return out;
}

} // namespace velmora::vlmfig
