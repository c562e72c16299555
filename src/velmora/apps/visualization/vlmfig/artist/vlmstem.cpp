/*
 * Draws one x-y series as a stem container on the axes and carries its look between the drawing
 * and a nested record. plot() makes the container and points stem_ at it, paramfetchter() reads
 * the record from it, and parmsetter() hands checkedrestyle a check, an apply and a redraw
 * function. The check and the apply share setstemparm, which writes to whatever parts it is given,
 * the live ones or throwaway ones. Reading or restyling the look needs stem_ set, so create(),
 * load() and copy() call plot() before they deal with a record.
 */
#include "velmora/apps/visualization/vlmfig/artist/vlmstem.h"

#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artistparmsetter.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/pyformat.h"
#include "h5/h5.h"
#include "plot/axes.h"
#include "plot/collections.h"
#include "plot/colors.h"
#include "plot/figure.h"
#include "plot/lines.h"

#include <QLoggingCategory>

#include <cmath>

namespace velmora::vlmfig {

namespace {

Q_LOGGING_CATEGORY(stemlog, "velmora.apps.visualization.vlmfig.artist.vlmstem")

const Record &recordAt(const Record &r, const QString &key)
{
    const Value &v = r.at(key);
    if (!v.isRecord()) throw TypeError(QStringLiteral("%1 must be a record, not %2").arg(pyQuote(key), v.repr()));
    return v.toRecord();
}

// Reads a width or a marker size. NaN compares false with both bounds, so without the isfinite
// test it would pass: 0 and 1000 are accepted, while -1, 1000.5 and NaN raise ValueError.
double size(const Record &r, const QString &key)
{
    const Value &v = r.at(key);
    if (!v.isNumber()) throw TypeError(QStringLiteral("%1 must be a number, not %2").arg(pyQuote(key), v.repr()));
    const double d = v.toDouble();
    if (!std::isfinite(d) || d < 0 || d > 1000)
        throw ValueError(QStringLiteral("%1 must be a number from 0 to 1000, not %2").arg(pyQuote(key), v.repr()));
    return d;
}

QString text(const Record &r, const QString &key)
{
    const Value &v = r.at(key);
    if (!v.isText()) throw TypeError(QStringLiteral("%1 must be a text, not %2").arg(pyQuote(key), v.repr()));
    return v.toString();
}

// The parts of a stem drawing the record is applied to.
struct StemParts {
    // Borrowed pointers: setstemparm dereferences all four without a test, so none may be null.
    QString *label;
    plot::Line2D *marker;
    plot::LineCollection *stems;
    plot::Line2D *base;
};

// Writes entry by entry, so an entry refused halfway leaves the ones before it applied. That is
// what checkstemparm is for: it puts the same record through parts nobody sees.
void setstemparm(const StemParts &p, const Record &parm)
{
    *p.label = parm.at(QStringLiteral("label")).asString();
    const Record &m = recordAt(parm, QStringLiteral("markerparm"));
    p.marker->set_marker(m.at(QStringLiteral("markerstyle")));
    p.marker->set_markersize(size(m, QStringLiteral("markersize")));
    p.marker->set_markeredgewidth(size(m, QStringLiteral("markeredgewidth")));
    p.marker->set_markeredgecolor(m.at(QStringLiteral("markeredgecolor")));
    p.marker->set_markerfacecolor(m.at(QStringLiteral("markerfacecolor")));
    p.marker->set_fillstyle(text(m, QStringLiteral("fillstyle")));
    const Record &s = recordAt(parm, QStringLiteral("stemlineparm"));
    p.stems->set_linewidths({size(s, QStringLiteral("linewidth"))});
    p.stems->set_linestyle(s.at(QStringLiteral("linestyle")));
    const Value &sc = s.at(QStringLiteral("linecolor"));
    if (sc.isNull()) throw ValueError(QStringLiteral("'linecolor' must be a colour, not None"));
    p.stems->set_edgecolor(sc);
    const Record &h = recordAt(parm, QStringLiteral("hlineparm"));
    p.base->set_linewidth(size(h, QStringLiteral("linewidth")));
    p.base->set_linestyle(h.at(QStringLiteral("linestyle")));
    p.base->set_color(h.at(QStringLiteral("linecolor")));
}

} // namespace

// Running setstemparm itself on local parts keeps the check in step with apply(): an entry added
// there is checked here too.
void checkstemparm(const Record &parm)
{
    QString label;
    plot::Line2D marker, base;
    plot::LineCollection stems({});
    setstemparm({&label, &marker, &stems, &base}, parm);
    checkLabelText(label);   // drawn in the legend
    // The marker colours are also resolved, so that one to_rgba refuses raises here.
    plot::to_rgba(marker.get_markeredgecolor());
    plot::to_rgba(marker.get_markerfacecolor());
}

VlmStem::VlmStem(QString name, XYDataPtr data, plot::Axes *ax, QStringList longnames, QStringList units,
                 std::optional<Record> plotparm, std::optional<QString> linefmt)
    : VlmXYArtist(std::move(name), std::move(data), ax, std::move(longnames), std::move(units), std::move(plotparm), true),
      linefmt_(std::move(linefmt))
{
}

VlmStem::~VlmStem() = default;

plot::Artist *VlmStem::draw(const Record &)
{
    // Drawing to a single artist does not fit a container of three parts; plot() makes the drawing
    // instead.
    throw TypeError(QStringLiteral("a stem element is drawn from its data"));
}

void VlmStem::create()
{
    // plot() comes first because paramfetchter() reads the container it makes.
    plot();
    ax_->set_xlabel(xlabel());
    ax_->set_ylabel(ylabel());
    parm_ = paramfetchter();
}

void VlmStem::plot()
{
    // Does not take an earlier container off the axes: stem_ is simply pointed at the new one, so
    // a caller that redraws must hold on to the old pointer, as parmsetter() does.
    if (!ax_) throw ValueError(QStringLiteral("the element %1 has no axes").arg(pyQuote(name_)));
    Record kw;
    if (linefmt_) kw.insert(QStringLiteral("linefmt"), *linefmt_);
    plot::StemContainer *sc = ax_->stem(xdata(), ydata(), kw);
    sc->label = name_;
    stem_ = sc;
}

Record VlmStem::paramfetchter() const
{
    if (!stem_) throw ValueError(QStringLiteral("the element %1 is not drawn").arg(pyQuote(name_)));
    const plot::Line2D &m = *stem_->markerline;
    const plot::Line2D &b = *stem_->baseline;
    // Taken as a list first, because front() on an empty one would be undefined; without widths
    // the entry is a null value.
    const std::vector<double> widths = stem_->stemlines->get_linewidths();
    return Record{
        {QStringLiteral("label"), stem_->label},
        {QStringLiteral("markerparm"),
         Record{{QStringLiteral("markerstyle"), m.get_marker()},
                {QStringLiteral("markersize"), m.get_markersize()},
                {QStringLiteral("markeredgewidth"), m.get_markeredgewidth()},
                {QStringLiteral("markeredgecolor"), plot::to_hex(m.get_markeredgecolor(), true)},
                {QStringLiteral("markerfacecolor"), plot::to_hex(m.get_markerfacecolor(), true)},
                {QStringLiteral("fillstyle"), m.get_fillstyle()}}},
        {QStringLiteral("stemlineparm"),
         Record{{QStringLiteral("linewidth"), widths.empty() ? Value() : Value(widths.front())},
                {QStringLiteral("linestyle"), QStringLiteral("-")},
                {QStringLiteral("linecolor"), plot::to_hex(stem_->stemlines->get_color(), true)}}},
        {QStringLiteral("hlineparm"),
         Record{{QStringLiteral("linewidth"), b.get_linewidth()},
                {QStringLiteral("linestyle"), b.get_linestyle()},
                {QStringLiteral("linecolor"), plot::to_hex(b.get_color(), true)}}}};
}

void VlmStem::apply(const Record &parm)
{
    // stem_ is dereferenced without a test here; parmsetter() makes that test before it passes
    // this function on.
    setstemparm({&stem_->label, stem_->markerline, stem_->stemlines, stem_->baseline}, parm);
}

bool VlmStem::parmsetter(const Record &newparm)
{
    if (!stem_) throw ValueError(QStringLiteral("the element %1 is not drawn").arg(pyQuote(name_)));
    return checkedrestyle(
        newparm, stemlog(), checkstemparm, [this](const Record &r) { apply(r); },
        [this] {
            // Redrawn from the data and the held record.
            plot::StemContainer *old = stem_;
            // plot() overwrites stem_, hence the saved pointer. The old container leaves the axes
            // only after the new one is drawn and styled. This path needs a held record, since
            // parm_ is dereferenced.
            plot();
            apply(*parm_);
            ax_->remove_stem(old);
        });
}

void VlmStem::remove()
{
    // The pointer is cleared even without axes, so a second call does nothing and paramfetchter()
    // then reports the element as not drawn.
    if (stem_ && ax_) ax_->remove_stem(stem_);
    stem_ = nullptr;
}

bool VlmStem::drew(const plot::Artist *a) const
{
    return a && stem_
        && (a == stem_->markerline || a == static_cast<const plot::Artist *>(stem_->stemlines) || a == stem_->baseline);
}

void VlmStem::save(h5::File &, const h5::Group &group) const { saveXY(group, axobname()); }

void VlmStem::load(plot::Axes *ax, const h5::File &, const h5::Group &group)
{
    // The stored record is taken before plot() but applied after it, because parmsetter() refuses
    // an element that is not drawn. The line format is dropped, so the loaded stems start from the
    // default look.
    const Record parm = loadXY(ax, group).at(QStringLiteral("plotparm")).toRecord();
    linefmt_.reset();
    plot();
    takestored(parm, stemlog(), checkstemparm, [this](const Record &r) { return parmsetter(r); });
}

std::shared_ptr<VlmStem> VlmStem::copy(const std::optional<QString> &name, plot::Axes *ax) const
{
    // The copy shares the samples through data_ rather than duplicating them. It is built without
    // a record and drawn first; passheld() comes after the drawing.
    auto out = std::make_shared<VlmStem>(name.value_or(name_), data_, ax, longnames_, units_, std::nullopt, linefmt_);
    out->plot();
    passheld(*out);
    return out;
}

VlmArtistPtr VlmStem::copy(plot::Axes *ax) const { return copy(std::nullopt, ax); }

VlmArtistPtr VlmStem::detach() const
{
    // Has no axes and is not drawn, so stem_ stays null in it; the held record and the line format
    // travel along.
    auto out = std::make_shared<VlmStem>(name_, data_, nullptr, longnames_, units_, parm_, linefmt_);
    keepheld(*out);
    return out;
}

std::vector<FitColumn> VlmStem::getfitdata() const
{
    // The pointers alias data_: each points at one column but shares ownership of the whole
    // series, so a column stays valid after the element is gone.
    return {{xname(), std::shared_ptr<const std::vector<double>>(data_, &xdata())},
            {yname(), std::shared_ptr<const std::vector<double>>(data_, &ydata())}};
}


// Prefers the held record; without one the drawing is read, which raises if there is none.
std::optional<Record> VlmStem::editrecord() const { return parm_ ? *parm_ : paramfetchter(); }

} // namespace velmora::vlmfig
