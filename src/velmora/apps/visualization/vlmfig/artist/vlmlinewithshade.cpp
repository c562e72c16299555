/*
 * Draws a series as a line, adds a band around it when the data has a y error, and keeps both in
 * step through restyling, saving, loading and copying. plot() creates the artists and stores them
 * in line_ and band_; whether band_ is null then decides if the fill part of a record is read or
 * applied. parmsetter() passes check(), apply() and a redraw step to checkedrestyle(), and load()
 * draws first and then sends the stored record down the same path. The data block is shared
 * between an element and its copies, while each drawn copy has its own artists.
 */
#include "velmora/apps/visualization/vlmfig/artist/vlmlinewithshade.h"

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

Q_LOGGING_CATEGORY(shadelog, "velmora.apps.visualization.vlmfig.artist.vlmlinewithshade")

const QString kLineparm = QStringLiteral("lineparm");
const QString kFillparm = QStringLiteral("fillparm");
const QString kPgparm = QStringLiteral("pgparm");

// Returns a reference into r, so r must outlive the result. Nested calls, as in check() and
// apply(), walk down the caller's own record without copying it.
const Record &recordAt(const Record &r, const QString &key)
{
    const Value &v = r.at(key);
    if (!v.isRecord()) throw TypeError(QStringLiteral("%1 must be a record, not %2").arg(pyQuote(key), v.repr()));
    return v.toRecord();
}

std::optional<double> alphaOf(const Record &pg)
{
    const Value a = pg.value(QStringLiteral("alpha"));
    if (a.isNull()) return std::nullopt;
    // The range test is written as a negated "inside" test so that NaN, for which both comparisons
    // are false, is refused too. 0, 0.2 and 1 pass; 1.5 and -0.1 throw.
    if (!a.isNumber() || !(a.toDouble() >= 0 && a.toDouble() <= 1))
        throw ValueError(QStringLiteral("'alpha' must be a number from 0 to 1, not %1").arg(a.repr()));
    return a.toDouble();
}

void setpolygonparm(const Record &pg, plot::PolyCollection &band)
{
    // The colour is set before alpha is examined, so a bad alpha throws with the band already
    // recoloured. That is why check() runs this on a scratch band first.
    const Value &fc = pg.at(QStringLiteral("fc"));
    band.set_facecolor(fc);
    // A null "alpha" takes the band's own transparency away, so that of "fc" shows; an
    // absent one leaves the band's as it is.
    if (pg.contains(QStringLiteral("alpha"))) band.set_alpha(alphaOf(pg));
}

// Accepts a list of exactly two texts: ["Time", "Current"] passes, while ["Time"] or ["Time", 3]
// throws with the group's path in the message.
QStringList pairOfTexts(const Record &info, const QString &key, const QString &where)
{
    const Value v = info.value(key);
    if (!v.isList() || v.toList().size() != 2 || !v.toList()[0].isText() || !v.toList()[1].isText())
        throw FormatError(QStringLiteral("%1: %2 must be a pair of texts, not %3").arg(where, pyQuote(key), v.repr()));
    return {v.toList()[0].toString(), v.toList()[1].toString()};
}

} // namespace

Record getPolyCollectionparm(plot::PolyCollection &band)
{
    // The first face colour speaks for the whole band. A band without its own alpha is recorded
    // with a null one, which setpolygonparm() turns back into "no own alpha", so the record can be
    // read and applied again without changing that state.
    const std::vector<plot::Rgba> fc = band.get_facecolors();
    if (fc.empty()) throw ValueError(QStringLiteral("the band has no face colour"));
    const std::optional<double> a = band.get_alpha();
    return Record{{QStringLiteral("fc"), plot::to_hex(fc.front(), true)},
                  {QStringLiteral("alpha"), a ? Value(*a) : Value()}};
}

VlmLine2dfill::VlmLine2dfill(QString name, XYDataPtr data, plot::Axes *ax, QStringList longnames, QStringList units,
                             std::optional<Record> plotparm)
    : VlmXYArtist(std::move(name), std::move(data), ax, std::move(longnames), std::move(units), std::move(plotparm))
{
}

VlmLine2dfill::~VlmLine2dfill() = default;

plot::Artist *VlmLine2dfill::draw(const Record &)
{
    // A record carries no x, y or error values; plot() is the way to draw this element.
    throw TypeError(QStringLiteral("a band element is drawn from its data"));
}

const std::vector<double> *VlmLine2dfill::yerrdata() const
{
    // Null means no data or no error column, and this one answer decides whether plot() draws a
    // band and whether save() writes a third column. The pointer leads into data_ and is good only
    // while that block is held.
    return data_ && data_->yerr ? &*data_->yerr : nullptr;
}

bool VlmLine2dfill::isfilled() const
{
    // A null band_ alone cannot tell a series without error from one not yet drawn, so drawn_
    // settles that first.
    if (!drawn_) throw ValueError(QStringLiteral("the element %1 is not drawn").arg(pyQuote(name_)));
    return band_ != nullptr;
}

void VlmLine2dfill::create()
{
    // plot() throws on null axes, which protects the ax_ dereferences below, and it sets the line
    // that paramfetchter() reads.
    plot();
    ax_->set_xlabel(xlabel());
    ax_->set_ylabel(ylabel());
    parm_ = paramfetchter();
}

void VlmLine2dfill::plot()
{
    if (!ax_) throw ValueError(QStringLiteral("the element %1 has no axes").arg(pyQuote(name_)));
    const std::vector<double> &x = xdata();
    const std::vector<double> &y = ydata();
    const std::vector<double> *e = yerrdata();
    // Checked before anything is drawn.
    if (x.size() != y.size() || (e && e->size() != x.size()))
        throw ValueError(QStringLiteral("x, y and yerr must have the same length, not %1, %2 and %3")
                             .arg(x.size())
                             .arg(y.size())
                             .arg(e ? QString::number(e->size()) : QStringLiteral("none")));
    plot::Line2D *line = ax_->plot(x, y, QString(), Record{{QStringLiteral("picker"), true}});
    line->set_label(name_);
    plot::PolyCollection *band = nullptr;
    if (e) {
        NumArray lo(x.size()), hi(x.size());
        for (size_t i = 0; i < x.size(); ++i) {
            // For y = 5 and an error of 0.5 the band runs from 4.5 to 5.5 at that x.
            lo[i] = y[i] - (*e)[i];
            hi[i] = y[i] + (*e)[i];
        }
        band = ax_->fill_between(x, Value(std::move(lo)), Value(std::move(hi)), Record{{QStringLiteral("alpha"), 0.2}});
    }
    // The members change only after both artists exist. If fill_between throws, line_ and band_
    // still point to the earlier drawing. A series without error sets band_ to null.
    line_ = line;
    band_ = band;
    drawn_ = true;
}

Record VlmLine2dfill::paramfetchter() const
{
    if (!line_) throw ValueError(QStringLiteral("the element %1 is not drawn").arg(pyQuote(name_)));
    const Record lineparm = getline2dparm(*line_);
    Record fill;
    if (band_) {
        fill.insert(QStringLiteral("exist"), true);
        fill.insert(kPgparm, getPolyCollectionparm(*band_));
    } else {
        // "pgparm" is filled in here too, so the record has the same shape with or without a band.
        // "exist" only reports: check() and apply() go by band_ and ignore the flag in a record
        // they are given.
        fill.insert(QStringLiteral("exist"), false);
        fill.insert(kPgparm, Record{{QStringLiteral("fc"), lineparm.at(QStringLiteral("linecolor"))},
                                    {QStringLiteral("alpha"), 0.2}});
    }
    return Record{{kLineparm, lineparm}, {kFillparm, fill}};
}

void VlmLine2dfill::check(const Record &parm) const
{
    // Needs a finished plot(), because band_ decides how much of the record is demanded. With a
    // band, a missing or malformed fill part throws; without one, a record holding just "lineparm"
    // is enough.
    checkline2dparm(recordAt(parm, kLineparm));
    if (!band_) return;   // without a band the fill part is not read
    const Record &pg = recordAt(recordAt(parm, kFillparm), kPgparm);
    // The scratch band has no shapes and belongs to no axes, so a record that throws here has not
    // touched the visible band.
    plot::PolyCollection scratch({});
    setpolygonparm(pg, scratch);
}

void VlmLine2dfill::apply(const Record &parm)
{
    // The line is styled before the fill part is looked up, so a record that has not passed
    // check() could leave the two artists in different styles.
    setline2dparm(*line_, recordAt(parm, kLineparm));
    if (band_) setpolygonparm(recordAt(recordAt(parm, kFillparm), kPgparm), *band_);
}

bool VlmLine2dfill::parmsetter(const Record &newparm)
{
    if (!line_) throw ValueError(QStringLiteral("the element %1 is not drawn").arg(pyQuote(name_)));
    return checkedrestyle(
        newparm, shadelog(), [this](const Record &r) { check(r); }, [this](const Record &r) { apply(r); },
        [this] {
            // Redrawn from the data and the held record.
            plot::Line2D *oldLine = line_;
            // Both old pointers are saved before plot() replaces the members, and the old artists
            // go last, so they remain on the axes if redrawing throws. oldLine needs no null test
            // because parmsetter() has already refused a null line_; oldBand is null for a series
            // without error.
            plot::PolyCollection *oldBand = band_;
            plot();
            apply(*parm_);
            if (oldLine->has_remove_method()) oldLine->remove();
            if (oldBand && oldBand->has_remove_method()) oldBand->remove();
        });
}

void VlmLine2dfill::remove()
{
    // The band is tested on its own since it may never have existed. Clearing both pointers makes
    // a second call harmless; the data and the held record stay for a later plot().
    if (line_ && line_->has_remove_method()) line_->remove();
    if (band_ && band_->has_remove_method()) band_->remove();
    line_ = nullptr;
    band_ = nullptr;
}

// Either artist identifies the element, so a hit on the band counts like one on the line. Without
// the first test a null argument would match the null band_ of a series without error.
bool VlmLine2dfill::drew(const plot::Artist *a) const { return a && (a == line_ || a == band_); }

void VlmLine2dfill::save(h5::File &, const h5::Group &group) const
{
    // Columns and labels must grow together, since load() finds out from the labels how many
    // columns to read and what they mean: two for x and y, three when yerr is added.
    std::vector<const std::vector<double> *> cols{&xdata(), &ydata()};
    List datalabel{QStringLiteral("x"), QStringLiteral("y")};
    if (const auto *e = yerrdata()) {
        cols.push_back(e);
        datalabel.push_back(QStringLiteral("yerr"));
    }
    writecolumns(group, QStringLiteral("savedata"), cols);
    group.attrs().writeJson(QStringLiteral("artistinfo"),
                            Record{{QStringLiteral("objtype"), artisttype()},
                                   {QStringLiteral("name"), name_},
                                   {QStringLiteral("longnames"), List{xname(), yname()}},
                                   {QStringLiteral("units"), List{xunits(), yunits()}},
                                   {QStringLiteral("plotparm"), parm_ ? Value(*parm_) : Value()},
                                   {QStringLiteral("axobname"), axobname()},
                                   {QStringLiteral("datalabel"), datalabel}});
    group.attrs().writeText(QStringLiteral("artisttype"), artisttype());
}

void VlmLine2dfill::load(plot::Axes *ax, const h5::File &, const h5::Group &group)
{
    const QString where = group.path();
    const Record info = readartistinfo(group);
    const QStringList longnames = pairOfTexts(info, QStringLiteral("longnames"), where);
    const QStringList units = pairOfTexts(info, QStringLiteral("units"), where);
    const Value labels = info.value(QStringLiteral("datalabel"));
    const QStringList datalabel = labels.isList() ? labels.asStringList() : QStringList();
    // Just these two label lists are accepted, so the size is 2 or 3 from here on and serves as
    // the column count. A reordered list such as {"y", "x"} throws instead of swapping the
    // columns.
    if (datalabel != QStringList{"x", "y"} && datalabel != QStringList{"x", "y", "yerr"})
        throw FormatError(QStringLiteral("%1: 'datalabel' is %2").arg(where, labels.repr()));
    const Value parm = info.value(QStringLiteral("plotparm"));
    if (!parm.isRecord()) throw FormatError(QStringLiteral("%1: 'plotparm' is no record").arg(where));
    std::vector<std::vector<double>> cols = readcolumns(group, QStringLiteral("savedata"), int(datalabel.size()));
    // The third column is touched only when the labels name it; otherwise the error is left unset
    // and plot() draws no band.
    XYDataPtr data = makeXYData(std::move(cols[0]), std::move(cols[1]),
                                datalabel.size() == 3 ? std::optional(std::move(cols[2])) : std::nullopt);
    // Everything above worked on locals, so a group refused up to this point leaves the element
    // unchanged.
    ax_ = ax;
    fig_ = ax ? ax->get_figure() : nullptr;
    name_ = info.at(QStringLiteral("name")).toString();
    longnames_ = longnames;
    units_ = units;
    data_ = std::move(data);
    // Must precede takestored(): parmsetter() throws without a line, and check() looks at band_ to
    // know whether the fill part is required.
    plot();
    takestored(parm.toRecord(), shadelog(), [this](const Record &r) { check(r); },
               [this](const Record &r) { return parmsetter(r); });
}

std::shared_ptr<VlmLine2dfill> VlmLine2dfill::copy(const std::optional<QString> &name, plot::Axes *ax) const
{
    // The record is not given to the constructor; passheld() receives the copy after it is drawn.
    // Names and units come from the source, but plot() writes no axis labels on the target axes.
    auto out = std::make_shared<VlmLine2dfill>(name.value_or(name_), data_, ax, longnames_, units_);
    out->plot();
    passheld(*out);
    return out;
}

VlmArtistPtr VlmLine2dfill::copy(plot::Axes *ax) const { return copy(std::nullopt, ax); }

VlmArtistPtr VlmLine2dfill::detach() const
{
    // With null axes the result stays undrawn, yet it shares the data block and takes the held
    // record along.
    auto out = std::make_shared<VlmLine2dfill>(name_, data_, nullptr, longnames_, units_, parm_);
    keepheld(*out);
    return out;
}

std::vector<FitColumn> VlmLine2dfill::getfitdata() const
{
    // Each pointer shares ownership of the whole data block but points at one column, so nothing
    // is copied and the columns stay alive even if the element is destroyed or loads other data.
    return {{xname(), std::shared_ptr<const std::vector<double>>(data_, &xdata())},
            {yname(), std::shared_ptr<const std::vector<double>>(data_, &ydata())}};
}


std::optional<Record> VlmLine2dfill::editrecord() const
{
    // Works on its own copy, so adding a fill part below does not alter the held parm_. For a
    // series without error, a held {"lineparm": ...} comes back with a fill part whose "exist" is
    // false.
    Record parm = parm_ ? *parm_ : paramfetchter();
    // A record without a fill part (accepted for a series without error) gets the one
    // read from the drawing, which the editor needs to show.
    if (!parm.value(QStringLiteral("fillparm")).isRecord())
        parm.insert(QStringLiteral("fillparm"), paramfetchter().at(QStringLiteral("fillparm")));
    return parm;
}

} // namespace velmora::vlmfig
