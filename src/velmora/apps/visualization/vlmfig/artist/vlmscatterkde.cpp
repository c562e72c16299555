/*
 * Draws x-y points as one coloured path collection with a colour bar, and keeps a style record in
 * step with the drawing. create() prepares the columns and then calls plot(), while load() and
 * copy() call plot() on columns that must carry colours already. Later style changes go through
 * parmsetter(), which checks a record before apply() touches the drawing and applies the held
 * record again if apply() throws. apply() replaces the colour bar rather than editing it, and the
 * axes' earlier place is kept in parentSpec_ and parentAnchor_ for that purpose.
 */
#include "velmora/apps/visualization/vlmfig/artist/vlmscatterkde.h"

#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artistparmsetter.h"
#include "velmora/apps/visualization/vlmfig/artist/gridparm.h"
#include "velmora/apps/visualization/vlmfig/artist/kdedensity.h"
#include "velmora/apps/visualization/vlmfig/base/drawmarkpaths.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/pyformat.h"
#include "h5/h5.h"
#include "plot/axes.h"
#include "plot/axis.h"
#include "plot/cm.h"
#include "plot/collections.h"
#include "plot/colorbar.h"
#include "plot/colors.h"
#include "plot/figure.h"
#include "plot/gridspec.h"
#include "plot/markers.h"
#include "plot/text.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace velmora::vlmfig {

namespace {

Q_LOGGING_CATEGORY(kdelog, "velmora.apps.visualization.vlmfig.artist.vlmscatterkde")

const QString kLocation = QStringLiteral("location"), kPad = QStringLiteral("pad"),
              kFraction = QStringLiteral("fraction"), kAspect = QStringLiteral("aspect"), kBarvis = QStringLiteral("barvis");

// Reads a number and refuses one outside lo to hi, both bounds included: with 0 and 1, the value 1
// passes and 1.01 throws. A boolean is a TypeError, so true is not taken for 1.
double number(const Record &r, const QString &key, double lo, double hi)
{
    const Value &v = r.at(key);
    if (!v.isNumber() || v.isBool()) throw TypeError(QStringLiteral("%1 must be a number, not %2").arg(pyQuote(key), v.repr()));
    const double d = v.toDouble();
    // The isfinite test has to be there for NaN, which compares false with both bounds and would
    // otherwise pass.
    if (!std::isfinite(d) || d < lo || d > hi)
        throw ValueError(QStringLiteral("%1 must be a number from %2 to %3, not %4").arg(pyQuote(key)).arg(lo).arg(hi).arg(v.repr()));
    return d;
}

Record sub(const Record &r, const QString &key)
{
    const Value &v = r.at(key);
    if (!v.isRecord()) throw TypeError(QStringLiteral("%1 must be a record, not %2").arg(pyQuote(key), v.repr()));
    return v.toRecord();
}

// Range of the finite values; NaN and infinities are skipped, so {NaN, 2, 5} gives {2, 5}. An
// empty column, or one with no finite value, leaves lo above hi and gives {0, 0}.
std::pair<double, double> minmax(const std::vector<double> &v)
{
    double lo = INFINITY, hi = -INFINITY;
    for (double d : v)
        if (std::isfinite(d)) lo = std::min(lo, d), hi = std::max(hi, d);
    if (!(lo <= hi)) return {0.0, 0.0};
    return {lo, hi};
}

List toList(const std::vector<double> &v)
{
    List l;
    l.reserve(v.size());
    for (double d : v) l.push_back(d);
    return l;
}

// Looks the marker up in two steps, from its code to a name and from the name to its paths. A
// known code without paths leaves the loop and ends in the same error as an unknown one.
const std::vector<plot::Path> &pathsOf(const Value &code)
{
    for (const auto &[c, name] : plot::MarkerStyle::markers())
        if (c == code) {
            if (const std::vector<plot::Path> *p = markerPaths(name)) return *p;
            break;
        }
    throw ValueError(QStringLiteral("Unrecognized marker style %1").arg(code.repr()));
}

plot::Colormap cmapOf(const Record &parm)
{
    const Record c = sub(parm, QStringLiteral("cmap"));
    const Value &name = c.at(QStringLiteral("name"));
    if (!name.isText()) throw TypeError(QStringLiteral("the colour map name must be a text, not %1").arg(name.repr()));
    // A map of one colour is one matplotlib makes (its "Lut" box starts at 1): every
    // point takes that colour. A lut of 1 was refused, over the box's own lowest value.
    const double lut = number(c, QStringLiteral("lut"), 1, 65536);
    return plot::get_cmap(name.toString(), int(lut));
}

std::unique_ptr<plot::Normalize> normOf(const Record &parm)
{
    const Record n = sub(parm, QStringLiteral("norm"));
    const Value &type = n.at(QStringLiteral("normtype"));
    if (!type.isText()) throw TypeError(QStringLiteral("'normtype' must be a text, not %1").arg(type.repr()));
    return plot::make_norm(type.toString(), sub(n, QStringLiteral("value")));
}

Record placement(const Record &parm)
{
    const Value &loc = parm.at(kLocation);
    static const QStringList places{QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("top"), QStringLiteral("bottom")};
    if (!loc.isText() || !places.contains(loc.toString()))
        throw ValueError(QStringLiteral("'location' must be one of left, right, top, bottom, not %1").arg(loc.repr()));
    const double pad = number(parm, kPad, 0, 1), fraction = number(parm, kFraction, 0, 1);
    const double aspect = number(parm, kAspect, 0, 1000);
    if (fraction <= 0 || fraction + pad >= 1 || aspect <= 0)
        throw ValueError(QStringLiteral("the colour bar must leave room for the axes (0 < fraction, fraction + pad < 1, "
                                        "aspect > 0)"));
    return Record{{kLocation, loc}, {kPad, pad}, {kFraction, fraction}, {kAspect, aspect}};
}

// Everything a record may be refused for, touching no drawing.
void checkparm(const Record &parm)
{
    // The results of number(), normOf(), cmapOf(), pathsOf() and placement() are dropped here;
    // they are called for the exceptions they throw. A new key that apply() reads needs its test
    // here too, or a bad value is noticed after the drawing has begun to change.
    number(parm, QStringLiteral("s"), 0, 1e6);
    normOf(parm);
    gridparm::checkPowerGamma(parm);
    cmapOf(parm);
    if (!parm.at(QStringLiteral("legend")).isText()) throw TypeError(QStringLiteral("'legend' must be a text"));
    pathsOf(parm.at(QStringLiteral("marker")));
    number(parm, QStringLiteral("alpha"), 0, 1);
    const Value &vis = parm.at(kBarvis);
    if (!vis.isBool()) throw TypeError(QStringLiteral("'barvis' must be true or false, not %1").arg(vis.repr()));
    placement(parm);
    // The label, font size and colour keys from here on may be missing from a record, so they are
    // tested when present.
    if (parm.contains(QStringLiteral("ylabel")) && !parm.at(QStringLiteral("ylabel")).isText())
        throw TypeError(QStringLiteral("'ylabel' must be a text"));
    for (const char *k : {"fontsize_yl", "fontsize_ytl"})
        if (parm.contains(QString::fromLatin1(k))) number(parm, QString::fromLatin1(k), 0, 1000);
    for (const char *k : {"fontcolor_yl", "color_ytl"})
        if (parm.contains(QString::fromLatin1(k))) plot::to_rgba(parm.at(QString::fromLatin1(k)));
}

void refused(const std::exception &e)
{
    // Why, on the Log page too (the settings dialog says it too and stays open).
    qCWarning(kdelog).noquote() << errorText(e);
    qCCritical(kdelog).noquote() << "newparm has error, return old parm";
}

} // namespace

ScatterKDEDataPtr makeScatterKDEData(std::vector<double> x, std::vector<double> y, std::optional<std::vector<double>> color,
                                     std::optional<std::vector<double>> size)
{
    return std::make_shared<const ScatterKDEData>(ScatterKDEData{std::move(x), std::move(y), std::move(color), std::move(size)});
}

// Gives the columns in drawing order with a colour for every point. A given colour column is
// copied as it is, neither scaled nor sorted. Otherwise densities 0.2, 0.6, 0.4 give the order 0,
// 2, 1 and the colours 0, 0.5, 1, so the densest point is drawn last and lies on top.
ScatterKDEDataPtr preparedata(const ScatterKDEData &in)
{
    const size_t n = in.x.size();
    if (in.y.size() != n || (in.color && in.color->size() != n) || (in.size && in.size->size() != n))
        throw ValueError(QStringLiteral("the x, y, colour and size columns must have one length"));
    if (in.color) return std::make_shared<const ScatterKDEData>(in);
    std::vector<double> dens;
    try {
        dens = kdeAtPoints(in.x, in.y);
    } catch (const ValueError &e) {
        throw ValueError(QStringLiteral("the density of these points cannot be estimated: %1").arg(e.message()));
    }
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));
    // Indices are sorted instead of the columns, so one order can be applied to x, y, density and
    // size alike. The stable sort keeps points of equal density in their input order.
    std::stable_sort(order.begin(), order.end(), [&dens](size_t a, size_t b) { return dens[a] < dens[b]; });
    ScatterKDEData out;
    out.x.reserve(n), out.y.reserve(n);
    std::vector<double> color;
    color.reserve(n);
    // The limit for equal densities is relative to the highest: with hi at 0.2, a spread of up to
    // 2e-10 counts as flat. The negated comparison also covers densities that are all 0, since 0 >
    // 0 is false.
    const auto [lo, hi] = minmax(dens);
    // densities equal but for rounding (symmetric point sets) are equal
    const bool flat = !(hi - lo > 1e-9 * hi);
    for (size_t i : order) {
        out.x.push_back(in.x[i]);
        out.y.push_back(in.y[i]);
        // all-equal densities: one colour, not 0/0
        color.push_back(flat ? 0.0 : (dens[i] - lo) / (hi - lo));
    }
    out.color = std::move(color);
    if (in.size) {
        std::vector<double> s;
        s.reserve(n);
        // Sizes must follow the same order as the points, or markers would swap sizes.
        for (size_t i : order) s.push_back((*in.size)[i]);
        out.size = std::move(s);
    }
    return std::make_shared<const ScatterKDEData>(std::move(out));
}

VlmScatterKDE::VlmScatterKDE(QString name, ScatterKDEDataPtr data, plot::Axes *ax, QStringList longnames, QStringList units)
    : VlmRecordArtist(std::move(name), ax, std::move(longnames), std::move(units), std::nullopt),
      data_(std::move(data))
{
}

VlmScatterKDE::~VlmScatterKDE() = default;

// Closes the route of drawing from a record alone: plot() draws from data_, and restyle() sends
// records to parmsetter().
plot::Artist *VlmScatterKDE::draw(const Record &)
{
    throw TypeError(QStringLiteral("a density scatter element is drawn from its data"));
}

// Marker areas for the factor s. Without a size column the single value serves all points; with
// one, s = 2 and sizes {3, -4} give {6, 8}. The absolute value keeps an area from being negative.
std::vector<double> VlmScatterKDE::sizes(double s) const
{
    if (!data_->size) return {s};
    std::vector<double> out;
    out.reserve(data_->size->size());
    for (double v : *data_->size) out.push_back(s * std::fabs(v));
    return out;
}

void VlmScatterKDE::create()
{
    if (!ax_) throw ValueError(QStringLiteral("the element %1 has no axes").arg(pyQuote(name_)));
    if (!data_) throw ValueError(QStringLiteral("the element %1 has no data").arg(pyQuote(name_)));
    // Preparation must come before plot(), which refuses data without colours. A second create()
    // finds the colours in place and neither sorts nor scales again.
    data_ = preparedata(*data_);
    // With a size column the factor 1 makes its absolute values the areas themselves; without one,
    // each marker has an area of 3.
    sizescale_ = data_->size ? 1 : 3;
    plot();
    ax_->set_xlabel(xlabel());
    ax_->set_ylabel(ylabel());
    // The axes keep their margins, as a plain scatter's do: without them the points at
    // the smallest and largest x sat on the frame, cut in half or hidden under it.
}

void VlmScatterKDE::plot()
{
    if (!ax_) throw ValueError(QStringLiteral("the element %1 has no axes").arg(pyQuote(name_)));
    if (!data_ || !data_->color) throw ValueError(QStringLiteral("the element %1 has no prepared data").arg(pyQuote(name_)));
    // The colour range is taken from the data, so a given colour column spans the whole map
    // whatever its units; densities scaled by preparedata() give 0 to 1, or 0 to 0 when they are
    // all equal.
    const auto [lo, hi] = minmax(*data_->color);
    const std::vector<double> s = sizes(sizescale_);
    plot::PathCollection *sc = ax_->scatter(data_->x, data_->y, data_->size ? Value(toList(s)) : Value(sizescale_),
                                            Value(toList(*data_->color)),
                                            Record{{QStringLiteral("marker"), QStringLiteral("o")}, {QStringLiteral("label"), name_}});
    sc->set_norm(plot::make_norm(QStringLiteral("Normalize"), Record{{QStringLiteral("vmin"), lo}, {QStringLiteral("vmax"), hi}}));
    sc->set_cmap(plot::get_cmap(QStringLiteral("jet_r"), 256));
    sc_ = sc;
    Record parm{{QStringLiteral("s"), sizescale_},
                {QStringLiteral("cmap"), Record{{QStringLiteral("name"), QStringLiteral("jet_r")}, {QStringLiteral("lut"), 256}}},
                {QStringLiteral("marker"), QStringLiteral("o")},
                {QStringLiteral("norm"), Record{{QStringLiteral("normtype"), QStringLiteral("Normalize")},
                                                {QStringLiteral("value"), Record{{QStringLiteral("vmax"), hi}, {QStringLiteral("vmin"), lo}}}}},
                {QStringLiteral("alpha"), 1},
                {QStringLiteral("ishc"), false},
                {kLocation, QStringLiteral("right")},
                {kPad, 0.05},
                {kFraction, 0.1},
                {kAspect, 20}};
    // The colour bar must exist before paramfetchter() runs, because its keys are read back from
    // cbar_ and barPlace_. They complete the record begun above, which has no "clim" or "legend"
    // of its own.
    makeColorbar(parm);
    for (const auto &[k, v] : paramfetchter()) parm.insert(k, v);
    parm_ = gridparm::holdNorm(std::move(parm));
}

void VlmScatterKDE::makeColorbar(const Record &parm)
{
    // placement() can throw, so it runs before any member or the figure changes.
    const Record place = placement(parm);
    // The place and anchor must be read before colorbar() takes its room from the axes; read
    // afterwards, dropColorbar() would restore the narrowed axes.
    parentSpec_ = ax_->get_subplotspec();
    parentAnchor_ = ax_->get_anchor();
    cbar_ = ax_->get_figure()->colorbar(sc_, ax_, place);
    barPlace_ = place;
    gridparm::setcolorbarparm(cbar_, parm);
}

// Does nothing without a colour bar, so apply() and remove() can call it whether or not the bar is
// hidden.
void VlmScatterKDE::dropColorbar()
{
    if (!cbar_) return;
    if (plot::Figure *f = ax_ ? ax_->get_figure() : nullptr) f->delaxes(cbar_->ax());
    // The axes gets back the room the colour bar took.
    if (parentSpec_) ax_->set_subplotspec(parentSpec_);
    ax_->set_anchor(parentAnchor_);
    // Clearing the pointer makes the next call return at once, so an old place is not set on the
    // axes a second time.
    cbar_ = nullptr;
}

Record VlmScatterKDE::paramfetchter() const
{
    if (!sc_) throw ValueError(QStringLiteral("the element %1 is not drawn").arg(pyQuote(name_)));
    // "clim" and then "legend" of the scatter, then the colour bar's keys.
    const Record bar = gridparm::readback(sc_, sc_->get_label(), cbar_, barPlace_);
    Record out{{QStringLiteral("clim"), bar.at(QStringLiteral("clim"))},
               {QStringLiteral("legend"), bar.at(QStringLiteral("legend"))}};
    // Keys already present are skipped, which keeps "clim" and "legend" at the front.
    for (const auto &[k, v] : bar)
        if (!out.contains(k)) out.insert(k, v);
    if (cbar_)
        for (const auto &[k, v] : barPlace_) out.insert(k, v);
    return out;
}

// Expects a record that has passed checkparm(), since it reads values such as "alpha" and "s"
// without testing them.
void VlmScatterKDE::apply(const Record &parm)
{
    sc_->set_norm(normOf(parm));
    sc_->set_cmap(cmapOf(parm));
    sc_->set_label(parm.at(QStringLiteral("legend")).toString());
    sc_->set_paths(pathsOf(parm.at(QStringLiteral("marker"))));
    // "s" is an area in points², as at the first drawing: never squared
    sc_->set_sizes(sizes(parm.at(QStringLiteral("s")).toDouble()));
    sc_->set_alpha(parm.at(QStringLiteral("alpha")).toDouble());
    // The old bar goes first, even if just a colour changed: the axes then has its full room back,
    // and the new bar is cut from that. Otherwise every applied record would narrow the axes
    // further.
    dropColorbar();
    if (parm.at(kBarvis).toBool()) makeColorbar(parm);
}

// Works in two stages. An alpha of 1.5 fails in the checks and returns false with the drawing
// untouched; an error raised inside apply() may come after some setters have run, so that stage
// has to put the held record back. In both cases refusal_ holds the reason and parm_ stays as it
// was.
bool VlmScatterKDE::parmsetter(const Record &newparm)
{
    if (!sc_) throw ValueError(QStringLiteral("the element %1 is not drawn").arg(pyQuote(name_)));
    try {
        checkparm(newparm);   // a record the drawing cannot take touches nothing
        // The colour-bar keys, and a normalisation that cannot map the colour values.
        gridparm::check(newparm, data_ && data_->color ? minmax(*data_->color).first : 0.0);
    } catch (const Error &e) {
        refused(e);
        refusal_ = errorText(e);
        return false;
    }
    try {
        apply(newparm);
    } catch (const Error &e) {
        refused(e);
        refusal_ = errorText(e);
        if (parm_) apply(*parm_);   // what is drawn and what is held never diverge
        return false;
    }
    parm_ = gridparm::holdNorm(newparm);
    // the record tells where the colour bar really is
    parm_->insert(kBarvis, cbar_ != nullptr);
    if (plot::Figure *f = ax_->get_figure()) f->draw_idle();
    return true;
}

// Takes the drawing away but leaves data_ and parm_ in place. A second call finds both pointers
// null and does nothing.
void VlmScatterKDE::remove()
{
    dropColorbar();
    if (sc_ && sc_->has_remove_method()) sc_->remove();
    sc_ = nullptr;
}

// The test for null matters: while nothing is drawn sc_ is null too, and a null argument would
// otherwise match.
bool VlmScatterKDE::drew(const plot::Artist *a) const { return a && a == sc_; }

void VlmScatterKDE::save(h5::File &, const h5::Group &group) const
{
    const QString axname = axobname();
    if (axname.isEmpty()) throw ValueError(QStringLiteral("the element %1 lies on no named axes").arg(pyQuote(name_)));
    if (!data_ || !data_->color) throw ValueError(QStringLiteral("the element %1 is not drawn").arg(pyQuote(name_)));
    // Declared outside the size block because cols keeps a pointer to it until writecolumns() has
    // run.
    std::vector<double> absSize;
    std::vector<const std::vector<double> *> cols{&data_->x, &data_->y, &*data_->color};
    List labels{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("color")};
    if (data_->size) {
        for (double v : *data_->size) absSize.push_back(std::fabs(v));
        cols.push_back(&absSize);
        // The fourth label is what load() goes by: four entries in "datalabel" mean a size column,
        // any other number means three columns.
        labels.push_back(QStringLiteral("size"));
    }
    writecolumns(group, QStringLiteral("savedata"), cols);
    group.attrs().writeJson(QStringLiteral("artistinfo"),
                            Record{{QStringLiteral("objtype"), artisttype()},
                                   {QStringLiteral("name"), name_},
                                   {QStringLiteral("plotparm"), parm_ ? Value(*parm_) : Value()},
                                   {QStringLiteral("datalabel"), labels},
                                   {QStringLiteral("axobname"), axname}});
    group.attrs().writeText(QStringLiteral("artisttype"), artisttype());
}

void VlmScatterKDE::load(plot::Axes *ax, const h5::File &, const h5::Group &group)
{
    const Record info = readartistinfo(group);
    const Value parm = info.value(QStringLiteral("plotparm"));
    if (!parm.isRecord()) throw FormatError(QStringLiteral("%1: 'plotparm' is no record").arg(group.path()));
    const Value labels = info.value(QStringLiteral("datalabel"));
    const bool withSize = labels.isList() && labels.toList().size() == 4;
    // The columns are read into a local before the first member is set, so a failed read leaves
    // the element as it was.
    std::vector<std::vector<double>> cols = readcolumns(group, QStringLiteral("savedata"), withSize ? 4 : 3);
    ax_ = ax;
    fig_ = ax ? ax->get_figure() : nullptr;
    name_ = info.at(QStringLiteral("name")).toString();
    // The stored colours are used as they are. preparedata() is not called, so the densities are
    // not estimated again and the points keep their saved drawing order.
    data_ = makeScatterKDEData(std::move(cols[0]), std::move(cols[1]), std::move(cols[2]),
                               withSize ? std::optional<std::vector<double>>(std::move(cols[3])) : std::nullopt);
    // The size the points are drawn at; a stored one that is refused draws them as a new
    // element's are.
    const Value s = parm.toRecord().value(QStringLiteral("s"));
    sizescale_ = s.isNumber() && !s.isBool() && s.toDouble() >= 0 && s.toDouble() <= 1e6 ? s.toDouble() : (data_->size ? 1 : 3);
    // Draws with the first record, because parmsetter() needs an existing scatter before the
    // stored record can be applied.
    plot();
    takestored(parm.toRecord(), kdelog(),
               [this](const Record &r) {
                   checkparm(r);
                   gridparm::check(r, data_ && data_->color ? minmax(*data_->color).first : 0.0);
               },
               [this](const Record &r) { return parmsetter(r); });
    // The record is filled up when no refusal was noted.
    if (loadrefusal_.isEmpty()) parm_ = completed(*parm_);
    if (parm_) parm_ = gridparm::holdNorm(*parm_);
}

Record VlmScatterKDE::completed(const Record &parm) const
{
    // A record of fewer keys (the colour bar's label and tick-label size and colour
    // only) gets the others as they are drawn; a hidden bar's as it would be drawn.
    Record drawn = paramfetchter();
    if (!cbar_) {
        // A hidden bar has nothing to read back, so one is drawn on a throwaway figure with the
        // record's placement. The two sample points do not leak into the result: "clim" and
        // "legend" are already in drawn, and just missing keys are taken over.
        plot::Figure scratch;
        plot::Axes *a = scratch.add_subplot(111);
        plot::PathCollection *m = a->scatter({0.0, 1.0}, {0.0, 1.0}, Value(), Value(List{0.0, 1.0}), Record{});
        const Record bar = gridparm::readback(m, QString(), scratch.colorbar(m, a, placement(parm)), {});
        for (const auto &[k, v] : bar)
            if (!drawn.contains(k)) drawn.insert(k, v);
    }
    // Starting from the given record lets its own values win over the drawn ones.
    Record out = parm;
    for (const auto &[k, v] : drawn)
        if (!out.contains(k)) out.insert(k, v);
    return out;
}

// The copy shares data_ instead of duplicating the columns. That works because the pointed-to data
// is const, and preparedata() builds a new object rather than changing the old one. The data must
// have been prepared, or plot() throws.
std::shared_ptr<VlmScatterKDE> VlmScatterKDE::copy(const QString &name, plot::Axes *ax) const
{
    auto out = std::make_shared<VlmScatterKDE>(name.isEmpty() ? name_ : name, data_, ax, longnames_, units_);
    // A held "s" that is no number (a stored record the drawing refused) leaves the scale.
    const Value s = parm_ ? parm_->value(QStringLiteral("s")) : Value();
    // Must be set before plot(), which draws the markers from sizescale_ and writes it into the
    // first record as "s".
    out->sizescale_ = s.isNumber() ? s.toDouble() : sizescale_;
    out->plot();
    passheld(*out);
    return out;
}

// The empty name makes the copy keep this element's name.
VlmArtistPtr VlmScatterKDE::copy(plot::Axes *ax) const { return copy(QString(), ax); }

// Makes an undrawn twin without axes: plot() is not called, so sc_ and cbar_ stay null, and the
// size factor has to be carried over by hand.
VlmArtistPtr VlmScatterKDE::detach() const
{
    auto out = std::make_shared<VlmScatterKDE>(name_, data_, nullptr, longnames_, units_);
    out->sizescale_ = sizescale_;
    keepheld(*out);
    return out;
}

} // namespace velmora::vlmfig
