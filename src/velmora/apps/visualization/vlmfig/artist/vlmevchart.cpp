/*
 * Draws data columns as rows of event lines and keeps orientation, record and data together
 * through drawing, saving, loading and copying. create() settles the orientation, keeps a first
 * record and then plots; drawAll() checks the orientation and the record, filters the columns and
 * hands both to eventplot. The filtered columns stay in positions_ between drawings, so code that
 * replaces z_ must also clear them, as load() does. The orientation lives outside the record, so
 * saving, loading and cloning each carry it separately.
 */
#include "velmora/apps/visualization/vlmfig/artist/vlmevchart.h"

#include "velmora/apps/visualization/vlmfig/artist/diststats.h"
#include "velmora/apps/visualization/vlmfig/artist/recordkit.h"

#include "core/errors.h"
#include "core/logging.h"
#include "h5/h5.h"
#include "plot/axes.h"
#include "plot/colors.h"
#include "plot/distributions.h"

#include <QCoreApplication>
#include <QInputDialog>

#include <cmath>

VELMORA_LOGGER("velmora.apps.visualization.vlmfig.artist.vlmevchart")

namespace velmora::vlmfig {

using namespace recordkit;

namespace {

// Looks texts up under the "VlmEvent" context, shared by the dialog and the axis labels; a changed
// source text loses its translation.
QString trc(const char *text) { return QCoreApplication::translate("VlmEvent", text); }

std::optional<QString> dialogOrientation()
{
    bool ok = false;
    // Editable, as the toolkit's question is by default: a typed orientation other than
    // the two draws nothing and the figure fails with the engine's message.
    const QString item = QInputDialog::getItem(nullptr, trc("Set Plot orientation"), trc("orientation:"),
                                               {QStringLiteral("horizontal"), QStringLiteral("vertical")}, 0, true, &ok);
    // Cancelling gives no value, which differs from accepting an empty text; create() turns only
    // the former into "horizontal".
    if (!ok) return std::nullopt;
    return item;
}

} // namespace

VlmEvent::OrientationAsk &VlmEvent::askOrientation()
{
    // One function object serves all elements in the process. It is returned by reference, so an
    // assignment to it affects later first drawings everywhere.
    static OrientationAsk ask = dialogOrientation;
    return ask;
}

VlmEvent::VlmEvent(QString name, Columns z, plot::Axes *ax, QStringList longnames, Record plotparm)
    : VlmDataArtist(std::move(name), ax, std::move(plotparm)), z_(std::move(z)), names_(std::move(longnames))
{
}

const QLoggingCategory &VlmEvent::log() const { return logger(); }

Record VlmEvent::firstrecord(int n)
{
    // For n = 3 the offsets are 2, 4, 6 and the lengths 1. eventplot centres a line on its offset,
    // so the rows span 1.5 to 2.5, 3.5 to 4.5 and 5.5 to 6.5, with a gap of 1 between them.
    // Colours start again from C0 when the rows outnumber the cycle.
    List colors, offsets, lengths;
    for (int i = 0; i < n; ++i) {
        colors.push_back(plot::to_hex(Value(QStringLiteral("C%1").arg(i % plot::default_color_cycle().size())), true));
        offsets.push_back(2 * (i + 1));
        lengths.push_back(1);
    }
    return Record{{QStringLiteral("linestyles"), QStringLiteral("solid")},
                  {QStringLiteral("colors"), colors},
                  {QStringLiteral("lineoffsets"), offsets},
                  {QStringLiteral("linelengths"), lengths},
                  {QStringLiteral("linewidths"), 1.5}};
}

void VlmEvent::setevparm(const std::vector<plot::EventCollection *> &obj, const Record &newparm)
{
    // The five keys are looked up before the loop, so a missing one raises while the rows are
    // still untouched.
    const Value &ls = newparm.at(QStringLiteral("linestyles"));
    const Value &lw = newparm.at(QStringLiteral("linewidths"));
    const List &lengths = newparm.at(QStringLiteral("linelengths")).toList();
    const List &offsets = newparm.at(QStringLiteral("lineoffsets")).toList();
    const List &colors = newparm.at(QStringLiteral("colors")).toList();
    // Checks the index before the list is read: with two entries, the row at index 2 raises an
    // IndexError naming the key and that index. Rows are counted from 0 here.
    auto entry = [](const List &list, size_t i, const char *key) -> const Value & {
        if (i >= list.size()) throw IndexError(QStringLiteral("'%1' has no entry for row %2").arg(QLatin1String(key)).arg(i));
        return list[i];
    };
    for (size_t i = 0; i < obj.size(); ++i) {
        plot::EventCollection *row = obj[i];
        row->set_linestyle(ls);
        row->set_property(QStringLiteral("linewidth"), lw);
        row->set_linelength(entry(lengths, i, "linelengths").toDouble());
        row->set_lineoffset(entry(offsets, i, "lineoffsets").toDouble());
        row->set_color(entry(colors, i, "colors"));
    }
}

void VlmEvent::create()
{
    if (orientation_.isEmpty()) {
        // An empty function counts as a cancelled question, because calling an empty std::function
        // would throw.
        const std::optional<QString> chosen = askOrientation() ? askOrientation()() : std::nullopt;
        orientation_ = chosen ? *chosen : QStringLiteral("horizontal");
    }
    // The first record needs only the column count, so it can be kept before anything is drawn.
    keep(firstrecord(colcount()));
    plot();
    const bool horizontal = orientation_ == u"horizontal";
    // The axis names in the interface's language.
    ax_->set_xlabel(horizontal ? trc("Values") : trc("Items"));
    ax_->set_ylabel(horizontal ? trc("Items") : trc("Values"));
}

std::vector<plot::Artist *> VlmEvent::drawAll(const Record &given)
{
    // The checks on axes and orientation come before the data is filtered, so a bad typed
    // orientation costs no work and leaves positions_ alone.
    if (!ax_) throw ValueError(QStringLiteral("%1: the element has no axes").arg(name()));
    if (orientation_ != u"horizontal" && orientation_ != u"vertical")
        throw ValueError(QStringLiteral("'orientation' must be 'horizontal' or 'vertical', not %1").arg(orientation_));
    // An empty record stands for a first drawing and is filled in with the same values create()
    // keeps.
    const Record parm = given.empty() ? firstrecord(colcount()) : given;
    const size_t n = z_.size();
    // Only the number of columns is compared, not their contents. A redraw with a new record
    // therefore reuses the filtered values and does not log the dropped ones again.
    if (positions_.size() != n) {
        // A missing value marks no event, as eventplot draws none for it, and an infinite
        // one would stretch the axes past any limit: both are left out and counted in
        // the log. A column without a value is an empty row.
        positions_.assign(n, {});
        for (size_t i = 0; i < n; ++i) {
            size_t dropped = 0;
            // Filtering goes into positions_ and leaves z_ whole, so save() and clone() still pass
            // on the missing and infinite values.
            positions_[i] = diststats::finite(z_[i], &dropped);
            if (dropped)
                qCInfo(logger).noquote() << QStringLiteral("%1 of the %2 values of the column \"%3\" are missing or infinite and were left out")
                                                .arg(dropped)
                                                .arg(z_[i].size())
                                                .arg(names_.value(int(i), QString::number(i + 1)));
        }
    }
    const Columns &positions = positions_;
    const Value &ls = parm.at(QStringLiteral("linestyles"));
    const double lw = size(parm, QStringLiteral("linewidths"));
    const List colors = recordkit::colors(parm, QStringLiteral("colors"), n);
    const std::vector<double> offsets = numbers(parm, QStringLiteral("lineoffsets"), n);
    const std::vector<double> lengths = numbers(parm, QStringLiteral("linelengths"), n);
    // Kept: a negative length is refused in words, where the description takes any
    // number. It draws the lines of its magnitude, and eventplot then frames the rows
    // from the wrong side (offset - length and offset + length swap), cutting them off.
    for (double l : lengths)
        if (l < 0 || l > 1e12) throw ValueError(QStringLiteral("'linelengths' must be numbers of 0 or more"));
    // The lists are cut to the first n entries because a record may hold more than there are rows.
    // With 3 rows and offsets 2, 4, 6, 8, the last is not passed on. The begin() + n arithmetic
    // relies on the helpers above having refused shorter lists.
    std::vector<plot::EventCollection *> rows =
        ax_->eventplot(positions, Record{{QStringLiteral("orientation"), orientation_}, {QStringLiteral("linestyles"), ls},
                                         {QStringLiteral("linewidths"), lw},
                                         {QStringLiteral("colors"), List(colors.begin(), colors.begin() + long(n))},
                                         {QStringLiteral("lineoffsets"), std::vector<double>(offsets.begin(), offsets.begin() + long(n))},
                                         {QStringLiteral("linelengths"), std::vector<double>(lengths.begin(), lengths.begin() + long(n))}});
    // Keeps the rows with their own type for artist(), while the caller gets the same pointers as
    // plain artists.
    rows_ = rows;
    return std::vector<plot::Artist *>(rows.begin(), rows.end());
}

void VlmEvent::save(h5::File &, const h5::Group &group) const
{
    // Writes the unfiltered columns, so a reopened element filters and counts them afresh.
    writeColumns(group, QStringLiteral("zdata"), z_);
    saveinfo(group, QStringList{QStringLiteral("objtype"), QStringLiteral("name"), QStringLiteral("longnames"), QStringLiteral("plotparm"), QStringLiteral("axobname"), QStringLiteral("orientation")},
             Record{{QStringLiteral("longnames"), names_},
                    {QStringLiteral("orientation"), orientation_}});
}

void VlmEvent::load(plot::Axes *ax, const h5::File &, const h5::Group &group)
{
    const Record info = loadinfo(group);
    // The rows lie as the stored orientation says; figures of an earlier build kept it in
    // the record. A group without one, or with one the raster cannot take, opens the
    // figure without the raster.
    Value o = info.value(QStringLiteral("orientation"));
    // The record is consulted only when the group has no orientation of its own; one that is
    // present but unusable is not replaced from there.
    if (!info.contains(QStringLiteral("orientation")))
        o = info.at(QStringLiteral("plotparm")).isRecord() ? info.at(QStringLiteral("plotparm")).toRecord().value(QStringLiteral("orientation")) : Value();
    // Checked before a member changes, so a refused group leaves the element's data, names and
    // orientation as they were.
    if (!o.isText() || (o.toString() != u"horizontal" && o.toString() != u"vertical")) {
        needinfo(info, group, {QStringLiteral("orientation")});
        throw FormatError(QStringLiteral("%1: 'orientation' must be 'horizontal' or 'vertical', not %2").arg(group.path(), o.repr()));
    }
    // Read into a local first: if reading throws, z_ still holds the old columns.
    Columns z = readColumns(group, QStringLiteral("zdata"));
    z_ = std::move(z);
    // Needed because drawAll() compares only column counts: a loaded table of equally many columns
    // would otherwise be drawn with the old values.
    positions_.clear();
    names_ = info.value(QStringLiteral("longnames")).asStringList();
    orientation_ = o.toString();
    // Comes last, since drawing needs the columns and the orientation set above.
    loaddrawn(ax, info);
}

std::shared_ptr<VlmDataArtist> VlmEvent::clone() const
{
    // The copy gets its own columns and no axes. Its filtered values are not passed along, so its
    // first drawing works them out.
    auto out = std::make_shared<VlmEvent>(name(), z_, nullptr, names_, plotparm());
    // The constructor takes no orientation; without this line the copy would be refused by
    // drawAll() or ask the user again in create().
    out->orientation_ = orientation_;
    return out;
}

std::shared_ptr<VlmEvent> VlmEvent::copy(const QString &name, plot::Axes *ax) const
{
    // The cast holds because clone() above makes a VlmEvent.
    auto out = std::static_pointer_cast<VlmEvent>(clone());
    placecopy(*out, ax, name);
    return out;
}

} // namespace velmora::vlmfig
