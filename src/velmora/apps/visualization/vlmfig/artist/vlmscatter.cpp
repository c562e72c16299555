/*
 * Draws an x/y pair as unconnected markers and keeps their look as a record that can be read from
 * the line, checked, applied and stored. create() and load() both go through plot(), which sets
 * the line pointer that reading and styling depend on. create() then reads its record back from
 * the fresh line, while load() offers the stored one to parmsetter(). A new record is tried on a
 * scratch line first and reaches the drawn one only if that succeeds.
 */
#include "velmora/apps/visualization/vlmfig/artist/vlmscatter.h"

#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artistparmsetter.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/pyformat.h"
#include "h5/h5.h"
#include "plot/axes.h"
#include "plot/colors.h"
#include "plot/figure.h"
#include "plot/lines.h"

#include <QLoggingCategory>

#include <cmath>

namespace velmora::vlmfig {

namespace {

Q_LOGGING_CATEGORY(scatterlog, "velmora.apps.visualization.vlmfig.artist.vlmscatter")

double size(const Record &r, const QString &key)
{
    const Value &v = r.at(key);
    if (!v.isNumber()) throw TypeError(QStringLiteral("%1 must be a number, not %2").arg(pyQuote(key), v.repr()));
    const double d = v.toDouble();
    // The finite test is needed because NaN makes both comparisons false and would slip through.
    // The bounds themselves pass: 0 and 1000 are accepted, -1 and 1000.5 raise.
    if (!std::isfinite(d) || d < 0 || d > 1000)
        throw ValueError(QStringLiteral("%1 must be a number from 0 to 1000, not %2").arg(pyQuote(key), v.repr()));
    return d;
}

void refused(const std::exception &e)
{
    logging::printLine(errorText(e));
    qCCritical(scatterlog).noquote() << "newparm has error, return old parm";
}

} // namespace

// The result has the keys setscatterparm() reads, so it can be applied again as it is;
// parmsetter() relies on that for its rollback.
Record getscatterparm(const plot::Line2D &line)
{
    return Record{{QStringLiteral("linelabel"), line.get_label()},
                  {QStringLiteral("markerstyle"), line.get_marker()},
                  {QStringLiteral("markersize"), line.get_markersize()},
                  {QStringLiteral("markeredgewidth"), line.get_markeredgewidth()},
                  {QStringLiteral("markeredgecolor"), line.get_markeredgecolor()},
                  {QStringLiteral("markerfacecolor"), line.get_markerfacecolor()},
                  {QStringLiteral("fillstyle"), line.get_fillstyle()}};
}

void setscatterparm(plot::Line2D &line, const Record &parm)
{
    line.set_label(parm.at(QStringLiteral("linelabel")).asString());
    // The record has no key for the line style, so it is set here with every application.
    line.set_linestyle(QStringLiteral("none"));
    line.set_marker(parm.at(QStringLiteral("markerstyle")));
    line.set_markersize(size(parm, QStringLiteral("markersize")));
    line.set_markeredgewidth(size(parm, QStringLiteral("markeredgewidth")));
    line.set_markeredgecolor(parm.at(QStringLiteral("markeredgecolor")));
    line.set_markerfacecolor(parm.at(QStringLiteral("markerfacecolor")));
    const Value &fs = parm.at(QStringLiteral("fillstyle"));
    if (!fs.isText()) throw TypeError(QStringLiteral("'fillstyle' must be a text, not %1").arg(fs.repr()));
    line.set_fillstyle(fs.toString());
}

void checkscatterparm(const Record &parm)
{
    plot::Line2D scratch;
    setscatterparm(scratch, parm);
    // These three checks run only here, not in setscatterparm(), so a record applied without this
    // function skips them.
    checkLabelText(scratch.get_label());   // drawn in the legend
    plot::to_rgba(scratch.get_markeredgecolor());
    plot::to_rgba(scratch.get_markerfacecolor());
}

VlmScatter::VlmScatter(QString name, XYDataPtr data, plot::Axes *ax, QStringList longnames, QStringList units,
                       std::optional<Record> plotparm)
    : VlmXYArtist(std::move(name), std::move(data), ax, std::move(longnames), std::move(units), std::move(plotparm))
{
}

VlmScatter::~VlmScatter() = default;

plot::Artist *VlmScatter::draw(const Record &)
{
    throw TypeError(QStringLiteral("a scatter element is drawn from its data"));
}

void VlmScatter::create()
{
    // Must come first: it raises when there are no axes, before ax_ is dereferenced below, and it
    // sets the line paramfetchter() reads.
    plot();
    ax_->set_xlabel(xlabel());
    ax_->set_ylabel(ylabel());
    parm_ = paramfetchter();
}

void VlmScatter::plot()
{
    requireDrawable();
    plot::Line2D *line = ax_->plot(xdata(), ydata(), QString(), Record{{QStringLiteral("picker"), true}});
    line->set_linestyle(QStringLiteral("none"));
    line->set_marker(QStringLiteral("o"));
    line->set_label(name_);
    line_ = line;
}

Record VlmScatter::paramfetchter() const
{
    if (!line_) throw ValueError(QStringLiteral("the element %1 is not drawn").arg(pyQuote(name_)));
    return getscatterparm(*line_);
}

bool VlmScatter::parmsetter(const Record &newparm)
{
    // Stands outside the try blocks, so a missing line reaches the caller as an exception and not
    // as a false result.
    if (!line_) throw ValueError(QStringLiteral("the element %1 is not drawn").arg(pyQuote(name_)));
    try {
        checkscatterparm(newparm);   // a record the line cannot take touches nothing
    } catch (const Error &e) {
        refused(e);
        refusal_ = errorText(e);
        return false;
    }
    const Record before = getscatterparm(*line_);
    try {
        setscatterparm(*line_, newparm);
    } catch (const Error &e) {
        refused(e);
        refusal_ = errorText(e);
        // Setters run one by one, so a failure at fillstyle would leave the new label, marker and
        // sizes on the line. Writing a full record puts all seven back: the held one, or the look
        // read just before when none is held.
        setscatterparm(*line_, parm_ ? *parm_ : before);
        return false;
    }
    parm_ = newparm;
    if (plot::Figure *f = ax_->get_figure()) f->draw_idle();
    return true;
}

void VlmScatter::remove()
{
    // The pointer is cleared even if the line can no longer be removed, so a second call does
    // nothing and drew() stops matching.
    if (line_ && line_->has_remove_method()) line_->remove();
    line_ = nullptr;
}

bool VlmScatter::drew(const plot::Artist *a) const { return a && a == line_; }

void VlmScatter::save(h5::File &, const h5::Group &group) const
{
    const QString axname = axobname();
    // Checked before anything is written, so a refusal leaves the group as it was.
    if (axname.isEmpty()) throw ValueError(QStringLiteral("the element %1 lies on no named axes").arg(pyQuote(name_)));
    saveXY(group, axname);
}

void VlmScatter::load(plot::Axes *ax, const h5::File &, const h5::Group &group)
{
    const Record parm = loadXY(ax, group).at(QStringLiteral("plotparm")).toRecord();
    // Needed before the stored record is offered, since parmsetter() raises without a drawn line.
    plot();
    takestored(parm, scatterlog(), checkscatterparm, [this](const Record &r) { return parmsetter(r); });
}

std::shared_ptr<VlmScatter> VlmScatter::copy(const QString &name, plot::Axes *ax) const
{
    auto out = std::make_shared<VlmScatter>(name.isEmpty() ? name_ : name, data_, ax, longnames_, units_);
    out->plot();
    passheld(*out);
    return out;
}

VlmArtistPtr VlmScatter::copy(plot::Axes *ax) const { return copy(QString(), ax); }

VlmArtistPtr VlmScatter::detach() const
{
    // Gets no axes and is not drawn, so the record is handed over directly; paramfetchter() would
    // raise on it until plot() has run.
    auto out = std::make_shared<VlmScatter>(name_, data_, nullptr, longnames_, units_, parm_);
    keepheld(*out);
    return out;
}

} // namespace velmora::vlmfig
