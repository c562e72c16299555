/*
 * Draws one violin per column: a mirrored density body, a whisker line, a quartile line and a
 * median point. violinstats() works out the numbers for a column, stats() caches them for all
 * columns, and drawAll() turns them into artists, with column i centred at x = i. The artists are
 * kept in parts_, four parallel lists with one entry per column; the record is applied to such
 * lists and read back from them. The cache is only compared with z_ by size, so code that replaces
 * z_ must clear stats_.
 */
#include "velmora/apps/visualization/vlmfig/artist/vlmviolin.h"

#include "velmora/apps/visualization/vlmfig/artist/diststats.h"
#include "velmora/apps/visualization/vlmfig/artist/recordkit.h"

#include "core/errors.h"
#include "core/logging.h"
#include "h5/h5.h"
#include "plot/axes.h"
#include "plot/collections.h"
#include "plot/colors.h"
#include "plot/lines.h"
#include "plot/rcparams.h"
#include "plot/seaborn.h"

#include <QCoreApplication>

#include <algorithm>

VELMORA_LOGGER("velmora.apps.visualization.vlmfig.artist.vlmviolin")

namespace velmora::vlmfig {

using namespace recordkit;

ViolinStats violinstats(const std::vector<double> &values, int gridsize, double cut)
{
    if (values.empty()) throw ValueError(QStringLiteral("no values: they have no density"));
    const auto [mn, mx] = std::minmax_element(values.begin(), values.end());
    // Has to be caught before the density: equal values have no spread, so there would be no
    // bandwidth to work with. The single support point is also how drawAll() recognises such a
    // column.
    if (*mn == *mx) {
        // One value, however often: seaborn marks it with a line across the violin's
        // place, its support the value alone and its density 1.
        ViolinStats s;
        s.support = {*mn};
        s.density = {1.0};
        s.q25 = s.q50 = s.q75 = s.h1 = s.h2 = *mn;
        return s;
    }
    const diststats::Kde1d kde(values, QStringLiteral("scott"));
    // The bandwidth is the density's factor times the standard deviation of the values, which
    // brings it into the data's own unit, as the support below needs.
    const double bw = kde.factor() * diststats::stddev(values, 1);
    ViolinStats s;
    // The support runs past the extremes by cut bandwidths, so that the density can tail off:
    // values from 0 to 10 with bw = 1 and cut = 2 give -2 to 12.
    s.support = diststats::linspace(*mn - bw * cut, *mx + bw * cut, size_t(gridsize));
    s.density = kde.evaluate(s.support);
    const std::vector<double> q = diststats::percentiles(values, {25, 50, 75});
    s.q25 = q[0];
    s.q50 = q[1];
    s.q75 = q[2];
    // The whiskers end at real values, not at the limits themselves. For 1, 2, 3, 4, 100 with q25
    // = 2 and q75 = 4, lim is 3: h1 is the smallest value from -1 up, so 1, and h2 the largest
    // value up to 7, so 4.
    const double lim = 1.5 * (s.q75 - s.q25);
    // Starting from the opposite infinities lets the first value that qualifies replace them.
    s.h1 = INFINITY;
    s.h2 = -INFINITY;
    for (double v : values) {
        if (v >= s.q25 - lim) s.h1 = std::min(s.h1, v);
        if (v <= s.q75 + lim) s.h2 = std::max(s.h2, v);
    }
    return s;
}

VlmViolin::VlmViolin(QString name, Columns z, plot::Axes *ax, Record plotparm, QStringList longnames)
    : VlmDataArtist(std::move(name), ax, std::move(plotparm)), z_(std::move(z)), names_(std::move(longnames))
{
}

const QLoggingCategory &VlmViolin::log() const { return logger(); }

const std::vector<ViolinStats> &VlmViolin::stats() const
{
    // Worked out once and reused at each redraw, so a change of colour or width costs no new
    // densities.
    if (stats_.size() != z_.size()) {
        std::vector<ViolinStats> out(z_.size());
        std::vector<QString> failed(z_.size());
        // One char per column and not vector<bool>, whose packed bits share bytes: here each call
        // writes only memory of its own index.
        std::vector<char> spread(z_.size(), 0);
        forFiniteColumns(z_, names_, logger(), [&](size_t i, const std::vector<double> &v) {
            try {
                out[i] = violinstats(v);
            } catch (const diststats::SpreadError &) {
                // Failures are noted and not thrown from the callback; the loop below then reports
                // the first in column order. A column beyond the list of long names goes by its
                // number from 1, so index 2 is "3".
                failed[i] = names_.value(int(i), QString::number(i + 1));
                spread[i] = 1;
            } catch (const ValueError &) {
                failed[i] = names_.value(int(i), QString::number(i + 1));
            }
        });
        for (size_t i = 0; i < failed.size(); ++i) {
            if (failed[i].isEmpty()) continue;
            // Distinct values whose spread the doubles cannot hold were said to be one value.
            if (spread[i])
                throw ValueError(QCoreApplication::translate("VlmViolin", "The values of the column \"%1\" are spread too far or too little for a density to be worked out: it cannot be drawn as a violin.")
                                     .arg(failed[i]));
            throw ValueError(QCoreApplication::translate("VlmViolin", "The column \"%1\" holds one value only: it has no density to draw as a violin.")
                                 .arg(failed[i]));
        }
        // Reached only when no failure was reported, so a refused set of columns is worked out
        // again at the next call.
        stats_ = std::move(out);
    }
    return stats_;
}

std::vector<plot::Artist *> VlmViolin::drawAll(const Record &parm)
{
    if (!ax_) throw ValueError(QStringLiteral("%1: the element has no axes").arg(name()));
    if (z_.empty()) throw ValueError(QStringLiteral("%1: the element has no columns to draw").arg(name()));
    // Long names are all or nothing: either none, or one per column, because they become the tick
    // labels.
    if (!names_.isEmpty() && size_t(names_.size()) != z_.size())
        throw ValueError(QStringLiteral("%1: %2 long names for %3 columns").arg(name()).arg(names_.size()).arg(z_.size()));
    const std::vector<ViolinStats> &st = stats();
    const size_t n = st.size();
    std::vector<plot::Rgba> palette = plot::sns::level_palette(Value(), int(n), ax_->rc(), 0.7);
    double lum = 1;
    for (plot::Rgba &c : palette) {
        c = plot::sns::desaturate(c, 0.75);
        // Finds the lowest lightness in the palette, (max + min) / 2 of the channels: (0.8, 0.4,
        // 0.2) gives 0.5. Times 0.6 that is 0.3, so the gray of outlines and lines is darker than
        // every body.
        lum = std::min(lum, (std::max({c.r, c.g, c.b}) + std::min({c.r, c.g, c.b})) / 2);
    }
    lum *= 0.6;
    const QString gray = plot::to_hex(plot::Rgba{lum, lum, lum, 1.0});
    const double lw = ax_->rc().number(QStringLiteral("lines.linewidth"));
    // One peak for all columns keeps the violins' widths comparable. One-value columns are left
    // out, as their density of 1 is only a placeholder and would squeeze the others. If there are
    // no others, maxd stays 0, but then nothing is divided by it.
    double maxd = 0;
    for (const ViolinStats &s : st)
        if (s.support.size() > 1) maxd = std::max(maxd, *std::max_element(s.density.begin(), s.density.end()));
    ViolinParts parts;
    std::vector<plot::Artist *> made;
    // Draws a vertical line at x = c through the given y values and notes it in made. The extra
    // entries are merged last, so they win over the shared width and gray.
    const auto line = [&](double c, std::vector<double> ys, double width, const Record &extra) {
        Record k{{QStringLiteral("linewidth"), width}, {QStringLiteral("color"), gray}};
        k.update(extra);
        plot::Line2D *l = ax_->plot(std::vector<double>(ys.size(), c), ys, QString(), k);
        made.push_back(l);
        return l;
    };
    // The white point at the median.
    const Record medianStyle{{QStringLiteral("marker"), QStringLiteral("o")},
                             {QStringLiteral("markersize"), lw * 2},
                             {QStringLiteral("markerfacecolor"), QStringLiteral("white")},
                             {QStringLiteral("markeredgecolor"), gray},
                             {QStringLiteral("linestyle"), QStringLiteral("none")},
                             {QStringLiteral("zorder"), 3}};
    for (size_t i = 0; i < n; ++i) {
        const ViolinStats &s = st[i];
        const double c = double(i);
        if (s.support.size() == 1) {
            // A column of one value has no density: seaborn draws a line at the value,
            // as wide as the widest violin, in the outline's gray (where the whole
            // figure was refused). The body and the box stay as parts without points,
            // so every column keeps its parts and the record its entries.
            const plot::Rgba &fc = palette[i];
            plot::PolyCollection *body = ax_->fill_betweenx(
                std::vector<double>{}, std::vector<double>{}, std::vector<double>{},
                Record{{QStringLiteral("facecolor"), List{fc.r, fc.g, fc.b, fc.a}}, {QStringLiteral("edgecolor"), gray},
                       {QStringLiteral("linewidth"), lw}});
            made.push_back(body);
            parts.pygons.push_back(body);
            // Half a width of 0.4 is also what the densest point of a violin gets: for c = 2 the
            // mark runs from 1.6 to 2.4. It takes the whisker's place in qline, so the whisker
            // entries of a record style it.
            plot::Line2D *mark = ax_->plot(std::vector<double>{c - 0.4, c + 0.4}, std::vector<double>{s.q50, s.q50}, QString(),
                                           Record{{QStringLiteral("linewidth"), lw}, {QStringLiteral("color"), gray}});
            made.push_back(mark);
            parts.qline.push_back(mark);
            // Without y values these two show nothing, but they must be pushed: every column adds
            // exactly one entry to each of the four lists, and the record loop below indexes them
            // by column.
            parts.cline.push_back(line(c, {}, lw * 3, {}));
            parts.cpoint.push_back(line(c, {}, 0.0, medianStyle));
            continue;
        }
        std::vector<double> lo(s.density.size()), hi(s.density.size());
        for (size_t k = 0; k < s.density.size(); ++k) {
            // Scales the density to at most 0.4 on either side, so neighbours one unit apart do
            // not touch: with maxd = 0.5, a density of 0.25 gives 0.2, and for c = 1 the edges lie
            // at 0.8 and 1.2.
            const double d = s.density[k] / maxd * 0.4;
            lo[k] = c - d;
            hi[k] = c + d;
        }
        const plot::Rgba &fc = palette[i];
        plot::PolyCollection *body = ax_->fill_betweenx(
            s.support, lo, hi,
            Record{{QStringLiteral("facecolor"), List{fc.r, fc.g, fc.b, fc.a}}, {QStringLiteral("edgecolor"), gray},
                   {QStringLiteral("linewidth"), lw}});
        made.push_back(body);
        parts.pygons.push_back(body);
        // Whisker, quartile line at three times its width, then the median point, whose zorder of
        // 3 is set so that it shows on top.
        parts.qline.push_back(line(c, {s.h1, s.h2}, lw, {}));
        parts.cline.push_back(line(c, {s.q25, s.q75}, lw * 3, {}));
        parts.cpoint.push_back(line(c, {s.q50}, 0.0, medianStyle));
    }
    // seaborn frames the violins once, as it draws them: a tick and name under each, the
    // x grid off, half a unit beside the outer ones. A record applied later draws the
    // violins again where they stand, so the limits and grid the user has set since
    // stay (they went back to these at every edit of a colour or width, and the ticks
    // widened a zoomed view to take in every violin).
    if (parts_.pygons.empty()) {
        std::vector<double> ticks;
        for (size_t i = 0; i < n; ++i) ticks.push_back(double(i));
        if (names_.isEmpty()) ax_->set_xticks(ticks);
        else ax_->set_xticks(ticks, names_);
        ax_->grid(false, QStringLiteral("major"), QStringLiteral("x"));
        // For 3 columns the limits are -0.5 and 2.5.
        ax_->set_xlim(-0.5, double(n) - 0.5);
    }

    if (!parm.empty()) {
        // All entries are read before the loop, so a refused one raises before any part is
        // restyled.
        const List fc = colors(parm, QStringLiteral("pygonfc"), n);
        const double ew = size(parm, QStringLiteral("edgewidth")), qw = size(parm, QStringLiteral("qlinewidth")),
                     cw = size(parm, QStringLiteral("clinewidth")), cs = size(parm, QStringLiteral("centersize"));
        const Value &ec = color(parm, QStringLiteral("edgecolor")), &qc = color(parm, QStringLiteral("qlinecolor")),
                    &cc = color(parm, QStringLiteral("clinecolor")), &pc = color(parm, QStringLiteral("centercolor"));
        for (size_t i = 0; i < n; ++i) {
            parts.pygons[i]->set_facecolor(fc[i]);
            // The face colour's own alpha is also set on the body: "#ff000080" gives 128 / 255,
            // about 0.5.
            parts.pygons[i]->set_alpha(plot::to_rgba(fc[i]).a);
            parts.pygons[i]->set_linewidths({ew});
            parts.pygons[i]->set_edgecolor(ec);
            parts.qline[i]->set_linewidth(qw);
            parts.qline[i]->set_color(qc);
            parts.cline[i]->set_linewidth(cw);
            parts.cline[i]->set_color(cc);
            parts.cpoint[i]->set_markerfacecolor(pc);
            parts.cpoint[i]->set_markersize(cs);
        }
    }
    // Replaced only at the end: the framing test above needs parts_ to still hold the previous
    // drawing's parts, and on a first drawing to be empty.
    parts_ = std::move(parts);
    return made;
}

void VlmViolin::create()
{
    // The drawing comes before the read-back, because paramfetchter() raises while parts_ is
    // empty.
    plot();
    keep(paramfetchter());
    // The axis names in the interface's language.
    ax_->set_xlabel(QCoreApplication::translate("VlmViolin", "Items"));
    ax_->set_ylabel(QCoreApplication::translate("VlmViolin", "Values"));
}

Record VlmViolin::paramfetchter() const
{
    if (parts_.pygons.empty()) throw ValueError(QStringLiteral("%1: the element is not drawn").arg(name()));
    List fc;
    for (plot::PolyCollection *p : parts_.pygons) fc.push_back(plot::to_hex(p->get_facecolors().front(), true));
    // Only the face colours are read per column. The rest comes from the first column, as
    // drawAll() gives these entries the same value everywhere; a one-value first column is drawn
    // with the same widths and colours, so it reads alike.
    plot::PolyCollection *first = parts_.pygons.front();
    return Record{{QStringLiteral("pygonfc"), fc},
                  {QStringLiteral("edgewidth"), first->get_linewidths().front()},
                  {QStringLiteral("edgecolor"), plot::to_hex(first->get_edgecolors().front(), true)},
                  {QStringLiteral("qlinewidth"), parts_.qline.front()->get_linewidth()},
                  {QStringLiteral("qlinecolor"), hex(parts_.qline.front()->get_color())},
                  {QStringLiteral("clinewidth"), parts_.cline.front()->get_linewidth()},
                  {QStringLiteral("clinecolor"), hex(parts_.cline.front()->get_color())},
                  {QStringLiteral("centercolor"), hex(parts_.cpoint.front()->get_markerfacecolor())},
                  {QStringLiteral("centersize"), parts_.cpoint.front()->get_markersize()}};
}

void VlmViolin::save(h5::File &, const h5::Group &group) const
{
    // The statistics are not stored; stats() works them out again from the columns after a load.
    writeColumns(group, QStringLiteral("zdata"), z_);
    saveinfo(group, QStringList{QStringLiteral("objtype"), QStringLiteral("name"), QStringLiteral("plotparm"), QStringLiteral("axobname"), QStringLiteral("longname")}, Record{{QStringLiteral("longname"), names_}});
}

void VlmViolin::load(plot::Axes *ax, const h5::File &, const h5::Group &group)
{
    const Record info = loadinfo(group);
    Columns z = readColumns(group, QStringLiteral("zdata"));
    z_ = std::move(z);
    // Needed although stats() checks the size: new columns of the same count would otherwise be
    // drawn with the old densities. It also has to happen before loaddrawn().
    stats_.clear();
    names_ = info.value(QStringLiteral("longname")).asStringList();
    loaddrawn(ax, info);
}

std::shared_ptr<VlmDataArtist> VlmViolin::clone() const
{
    auto out = std::make_shared<VlmViolin>(name(), z_, nullptr, plotparm(), names_);
    // Valid for the clone because it has the same columns, and it spares working out the densities
    // again.
    out->stats_ = stats_;
    return out;
}

std::shared_ptr<VlmViolin> VlmViolin::copy(const QString &name, plot::Axes *ax) const
{
    // The static cast holds because clone() above always makes a VlmViolin; a subclass with its
    // own clone() has to return one too.
    auto out = std::static_pointer_cast<VlmViolin>(clone());
    placecopy(*out, ax, name);
    return out;
}

} // namespace velmora::vlmfig
