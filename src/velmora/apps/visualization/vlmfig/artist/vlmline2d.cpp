/*
 * Draws one x-y series as a line on an axes and keeps a style record beside the drawing, so the
 * style can be edited, saved, loaded and copied. A new style first goes through a trial on a
 * scratch line, then onto the real line, and is held only once both took it; a refusal falls back
 * on the held record. Loading reads the whole group before drawing, then tries the stored style.
 * The settings dialog sends its records down the same path and reads the refusal text the restyle
 * leaves behind. The base classes defined at the end carry this logic, while the line class
 * supplies the check, apply and redraw steps.
 */
#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"

#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artisteditkit.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artistparmsetter.h"

#include "velmora/utils/vlmbase/vlmtbdict.h"

#include "core/errors.h"
#include "core/logging.h"
#include "core/pyformat.h"
#include "frame/dataframe.h"
#include "h5/h5.h"
#include "plot/axes.h"
#include "plot/colors.h"
#include "plot/figure.h"
#include "plot/lines.h"
#include "plot/mathtext.h"
#include "plot/rcparams.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cmath>

namespace velmora::vlmfig {

namespace {

Q_LOGGING_CATEGORY(linelog, "velmora.apps.visualization.vlmfig.artist.vlmline2d")

const QString kX = QStringLiteral("x");
const QString kY = QStringLiteral("y");

// Both ends of the range are allowed: 0 and 1000 pass, 1000.5 and -1 are refused. The finite test
// comes first because NaN compares false with both limits and would otherwise get through.
double number(const Record &r, const QString &key)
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

} // namespace

XYDataPtr makeXYData(std::vector<double> x, std::vector<double> y, std::optional<std::vector<double>> yerr)
{
    // The vectors are moved in and the struct is const from then on, which lets several elements
    // hold the same data without copying it.
    return std::make_shared<const XYData>(XYData{std::move(x), std::move(y), std::move(yerr), std::nullopt, std::nullopt});
}

QString axisLabel(const QString &longname, const QString &unit)
{
    // Both values go into one arg() call, so a long name that itself contains "%2" is not filled
    // in a second time.
    return unit.isEmpty() ? longname : QStringLiteral("%1/%2").arg(longname, unit);
}

// ---- the line record ------------------------------------------------------------------

Record getline2dparm(const plot::Line2D &line)
{
    // The line colour is turned into hex with its alpha, while the two marker colours are passed
    // on unresolved. A record read back can therefore spell a colour differently from the record
    // that set it.
    return Record{{QStringLiteral("linelabel"), line.get_label()},
                  {QStringLiteral("linewidth"), line.get_linewidth()},
                  {QStringLiteral("linestyle"), line.get_linestyle()},
                  {QStringLiteral("drawstyle"), line.get_drawstyle()},
                  {QStringLiteral("linecolor"), plot::to_hex(line.get_color(), true)},
                  {QStringLiteral("markerstyle"), line.get_marker()},
                  {QStringLiteral("markersize"), line.get_markersize()},
                  {QStringLiteral("markeredgewidth"), line.get_markeredgewidth()},
                  {QStringLiteral("markeredgecolor"), line.get_markeredgecolor()},
                  {QStringLiteral("markerfacecolor"), line.get_markerfacecolor()},
                  {QStringLiteral("fillstyle"), line.get_fillstyle()}};
}

void checkLabelText(const QString &label)
{
    // Math text is laid out only when drawn: one the parser cannot read ("$\\frac{1$")
    // made every later drawing of the figure fail, so the window went blank.
    plot::require_drawable_math(label, QStringLiteral("label"), plot::RcParams::defaults());
}

void setline2dparm(plot::Line2D &line, const Record &parm)
{
    // Each value is read and checked before its setter runs, so a bad "linewidth" leaves the width
    // alone but the label already changed. Undoing that is left to checkedrestyle.
    line.set_label(parm.at(QStringLiteral("linelabel")).asString());
    line.set_linewidth(number(parm, QStringLiteral("linewidth")));
    line.set_linestyle(parm.at(QStringLiteral("linestyle")));
    line.set_drawstyle(text(parm, QStringLiteral("drawstyle")));
    line.set_color(parm.at(QStringLiteral("linecolor")));
    line.set_marker(parm.at(QStringLiteral("markerstyle")));
    line.set_markersize(number(parm, QStringLiteral("markersize")));
    line.set_markeredgewidth(number(parm, QStringLiteral("markeredgewidth")));
    line.set_markeredgecolor(parm.at(QStringLiteral("markeredgecolor")));
    line.set_markerfacecolor(parm.at(QStringLiteral("markerfacecolor")));
    line.set_fillstyle(text(parm, QStringLiteral("fillstyle")));
}

// The trial runs the real setter on a throwaway line, so a key added to setline2dparm is checked
// here without further work. Whatever the setters accept but drawing may refuse needs its own test
// below.
void checkline2dparm(const Record &parm)
{
    plot::Line2D scratch;
    setline2dparm(scratch, parm);
    checkLabelText(scratch.get_label());   // drawn in the legend
    // The marker colours are resolved only when drawn; resolve them now.
    plot::to_rgba(scratch.get_markeredgecolor());
    // The resolved colour is thrown away; the call is made for the error it raises on a value that
    // is no colour.
    plot::to_rgba(scratch.get_markerfacecolor());
}

// ---- data nodes -------------------------------------------------------------------

void writecolumns(const h5::Group &group, const QString &key, const std::vector<const std::vector<double> *> &cols)
{
    // The position in cols becomes the column label, so the caller's order is what readcolumns
    // relies on: for "xydata", 0 is x and 1 is y. The pointers are followed unchecked and must not
    // be null.
    std::vector<std::pair<frame::Scalar, frame::ColumnInput>> columns;
    for (size_t i = 0; i < cols.size(); ++i) columns.emplace_back(frame::Scalar(qint64(i)), frame::ColumnInput(*cols[i]));
    writeframe(group, key, frame::DataFrame::fromColumns(columns));
}

std::vector<std::vector<double>> readcolumns(const h5::Group &group, const QString &key, int count)
{
    if (!group.exists(key)) throw FormatError(QStringLiteral("%1: the element has no data node %2").arg(group.path(), pyQuote(key)));
    const frame::DataFrame df = readframe(group, key);
    // More columns than asked for are accepted and the rest ignored; with count 2, a frame of
    // three columns gives the first two.
    if (df.cols() < count)
        throw FormatError(QStringLiteral("%1/%2: %3 columns, %4 expected").arg(group.path(), key).arg(df.cols()).arg(count));
    std::vector<std::vector<double>> out;
    for (int i = 0; i < count; ++i) {
        const frame::ColumnPtr c = df.columnAt(i);
        if (!frame::isNumeric(c->dtype()))
            throw FormatError(QStringLiteral("%1/%2: column %3 holds no numbers").arg(group.path(), key).arg(i));
        // Reached only for a numeric column, whatever its number type; the caller gets doubles. On
        // return out holds exactly count columns, so callers may index it without a check.
        out.push_back(c->toDoubles());
    }
    return out;
}

Record readartistinfo(const h5::Group &group)
{
    if (!group.attrs().contains(QStringLiteral("artistinfo")))
        throw FormatError(QStringLiteral("%1: the element has no 'artistinfo'").arg(group.path()));
    const Value info = group.attrs().readValue(QStringLiteral("artistinfo"));
    if (!info.isRecord()) throw FormatError(QStringLiteral("%1: 'artistinfo' is no record").arg(group.path()));
    const Value name = info.toRecord().value(QStringLiteral("name"));
    // An empty name is refused like a missing one.
    if (!name.isText() || name.toString().isEmpty())
        throw FormatError(QStringLiteral("%1: the element has no name").arg(group.path()));
    return info.toRecord();
}

// ---- VlmLine2d ----------------------------------------------------------------------

VlmLine2d::VlmLine2d(QString name, XYDataPtr data, plot::Axes *ax, QStringList longnames, QStringList units,
                     std::optional<Record> plotparm)
    : VlmXYArtist(std::move(name), std::move(data), ax, std::move(longnames), std::move(units), std::move(plotparm), true)
{
}

// Destroying the element leaves its line on the axes, since line_ is a plain pointer; call
// remove() first if the line should go too.
VlmLine2d::~VlmLine2d() = default;

// The record alone does not hold the points, so this hook always raises; plot() is the way to
// draw.
plot::Artist *VlmLine2d::draw(const Record &)
{
    throw TypeError(QStringLiteral("a line element is drawn from its data"));
}

void VlmLine2d::create()
{
    // Drawing comes first: when it raises, the axis labels stay as they were. The record is read
    // last and replaces one given to the constructor, so the held record matches the new line.
    plot();
    ax_->set_xlabel(xlabel());
    ax_->set_ylabel(ylabel());
    parm_ = paramfetchter();
}

void VlmLine2d::plot()
{
    // Checked before the axes is touched, and line_ is set last, so a failure here keeps the line
    // tracked so far.
    requireDrawable();
    plot::Line2D *line = ax_->plot(xdata(), ydata(), QString(), Record{{QStringLiteral("picker"), true}});
    line->set_label(name_);
    line_ = line;
}

Record VlmLine2d::paramfetchter() const
{
    if (!line_) throw ValueError(QStringLiteral("the element %1 is not drawn").arg(pyQuote(name_)));
    return getline2dparm(*line_);
}

bool VlmLine2d::parmsetter(const Record &newparm)
{
    if (!line_) throw ValueError(QStringLiteral("the element %1 is not drawn").arg(pyQuote(name_)));
    // The lambdas go through line_ at the time they run, so after a redraw they style the new line
    // and not the one it replaced.
    return checkedrestyle(
        newparm, linelog(), checkline2dparm, [this](const Record &r) { setline2dparm(*line_, r); },
        [this] {
            // The line took part of the new record and refuses the old one: a new line
            // from the data and the held record stands in for it.
            plot::Line2D *old = line_;
            // plot() overwrites line_, hence the copy in old. The held record can be dereferenced
            // because checkedrestyle calls this step only when there is one.
            plot();
            setline2dparm(*line_, *parm_);
            if (old->has_remove_method()) old->remove();
        });
}

void VlmLine2d::remove()
{
    // An element that was never drawn has no line to take off.
    if (!line_) throw ValueError(QStringLiteral("the element %1 is not drawn").arg(pyQuote(name_)));
    plot::Line2D *line = line_;
    // The axes deletes the line it takes off: the pointer goes with it, so that nothing
    // reaches a deleted line afterwards (a second removal fails as for an undrawn one).
    line_ = nullptr;
    if (line->has_remove_method()) line->remove();
}

// The null test matters: an undrawn element has a null line_, which would otherwise match a null
// argument.
bool VlmLine2d::drew(const plot::Artist *a) const { return a && a == line_; }

void VlmLine2d::save(h5::File &, const h5::Group &group) const { saveXY(group, axobname()); }

void VlmLine2d::load(plot::Axes *ax, const h5::File &, const h5::Group &group)
{
    // loadXY raises unless "plotparm" is a record, so the conversion needs no test here. The axis
    // labels are not set by loading, unlike in create().
    const Record parm = loadXY(ax, group).at(QStringLiteral("plotparm")).toRecord();
    plot();
    // The line must exist by now, because parmsetter raises without one.
    takestored(parm, linelog(), checkline2dparm, [this](const Record &r) { return parmsetter(r); });
}

std::shared_ptr<VlmLine2d> VlmLine2d::copy(const QString &name, plot::Axes *ax) const
{
    // The data pointer is shared, not the points. The record is not given to the constructor but
    // applied by passheld after drawing, so the copy's legend label becomes the "linelabel" of the
    // held record, not the new name. Without a held record the label stays the name.
    auto out = std::make_shared<VlmLine2d>(name, data_, ax, longnames_, units_);
    out->plot();
    passheld(*out);
    return out;
}

VlmArtistPtr VlmLine2d::copy(plot::Axes *ax) const { return copy(QStringLiteral("line0"), ax); }

VlmArtistPtr VlmLine2d::detach() const
{
    // With null axes and no line, the result only carries data and style; restyling it raises
    // until it is drawn. keepheld adds the load refusal, which the constructor does not take.
    auto out = std::make_shared<VlmLine2d>(name_, data_, nullptr, longnames_, units_, parm_);
    keepheld(*out);
    return out;
}

std::optional<std::vector<FitColumn>> VlmLine2d::fitobjdata() const
{
    if (!data_) return std::nullopt;
    // These pointers share ownership of the whole XYData while pointing at one vector in it, so
    // the columns stay valid after the element is gone and nothing is copied.
    return std::vector<FitColumn>{{xname(), std::shared_ptr<const std::vector<double>>(data_, &data_->x)},
                                  {yname(), std::shared_ptr<const std::vector<double>>(data_, &data_->y)}};
}


// ---- editing hooks

figureeditwidget::ArtistParmSetter *opensetter(const QString &name, const QString &kind, const Record &parm,
                                               QWidget *parent, std::function<void(const Record &, bool)> apply)
{
    // Declared outside the try so the handler can delete it: still null if the constructor raised,
    // set if filling the dialog did.
    figureeditwidget::ArtistParmSetter *dialog = nullptr;
    try {
        dialog = new figureeditwidget::ArtistParmSetter(parm, kind, parent);
        dialog->writesetting();
    } catch (const std::exception &e) {
        // Reached from the window's event handlers: said, never thrown on.
        delete dialog;
        logging::printLine(errorText(e), logging::Console::Err);
        figureeditwidget::showWarning(parent, QCoreApplication::translate("VlmLine2d", "The settings of %1 cannot be shown: %2")
                                                  .arg(name, errorText(e)));
        return nullptr;
    }
    dialog->setTitle([name] { return QCoreApplication::translate("VlmLine2d", "%1 Parameter Setting").arg(name); });
    // The dialog is also the context object, so the connection ends with it and the captured
    // pointer is not used after its deletion.
    QObject::connect(dialog, &figureeditwidget::ArtistParmSetter::parmSignal, dialog,
                     [dialog, apply = std::move(apply)](const Record &r, bool flag) {
                         try {
                             apply(r, flag);
                         } catch (const std::exception &e) {
                             // Said, and OK keeps the dialog open with its edits. A refusal
                             // says its kind inside; one more in front read "ValueError: The
                             // settings were not applied: ValueError: ...".
                             const QString said = dynamic_cast<const SettingsRefused *>(&e) ? errorMessage(e) : errorText(e);
                             logging::printLine(said, logging::Console::Err);
                             dialog->refuse(said);
                         }
                     });
    dialog->show();
    return dialog;
}

QWidget *makeeditor(const QString &kind, const Record &parm, QWidget *parent)
{
    // The unique_ptr deletes the editor if filling it raises; after release() it no longer owns
    // it.
    std::unique_ptr<figureeditwidget::ArtistEditor> editor(figureeditwidget::artristparamEditer().make(kind, parm, parent));
    editor->writesetting();
    return editor.release();
}

// For a line this gives a record or raises: with nothing held and nothing drawn, paramfetchter
// throws instead of an empty result coming back.
std::optional<Record> VlmLine2d::editrecord() const { return parm_ ? *parm_ : paramfetchter(); }

// ---- VlmRecordArtist -----------------------------------------------------------------

VlmRecordArtist::VlmRecordArtist(QString name, plot::Axes *ax, QStringList longnames, QStringList units,
                                 std::optional<Record> plotparm, bool skipequal)
    : VlmArtist(name, ax, Record()), name_(std::move(name)), parm_(std::move(plotparm)),
      longnames_(std::move(longnames)), units_(std::move(units)), skipequal_(skipequal)
{
}

VlmRecordArtist::~VlmRecordArtist() = default;

VlmXYArtist::VlmXYArtist(QString name, XYDataPtr data, plot::Axes *ax, QStringList longnames, QStringList units,
                         std::optional<Record> plotparm, bool skipequal)
    : VlmRecordArtist(std::move(name), ax, std::move(longnames), std::move(units), std::move(plotparm), skipequal),
      data_(std::move(data))
{
}

VlmXYArtist::~VlmXYArtist() = default;

void VlmXYArtist::requireDrawable() const
{
    // Missing axes are reported first, then missing data through xdata() and ydata(). Two empty
    // columns pass; 3 x values against 2 y values raise with shapes (3,) and (2,).
    if (!ax_) throw ValueError(QStringLiteral("the element %1 has no axes").arg(pyQuote(name_)));
    const std::vector<double> &x = xdata();
    const std::vector<double> &y = ydata();
    if (x.size() != y.size())
        throw ValueError(QStringLiteral("x and y must have same first dimension, but have shapes (%1,) and (%2,)")
                             .arg(x.size())
                             .arg(y.size()));
}

void VlmXYArtist::saveXY(const h5::Group &group, const QString &axname, const Record &extra) const
{
    // xdata() and ydata() are evaluated before the call, so an element without data raises before
    // anything is written to the group.
    writecolumns(group, QStringLiteral("xydata"), {&xdata(), &ydata()});
    Record info{{QStringLiteral("objtype"), artisttype()},
                {QStringLiteral("name"), name_},
                {QStringLiteral("plotparm"), parm_ ? Value(*parm_) : Value()}};
    for (const auto &[key, value] : extra) info.insert(key, value);
    info.insert(QStringLiteral("axobname"), axname);
    group.attrs().writeJson(QStringLiteral("artistinfo"), info);
    group.attrs().writeText(QStringLiteral("artisttype"), artisttype());
}

Record VlmXYArtist::loadXY(plot::Axes *ax, const h5::Group &group)
{
    // Everything is read before anything is drawn.
    Record info = readartistinfo(group);
    const Value parm = info.value(QStringLiteral("plotparm"));
    if (!parm.isRecord()) throw FormatError(QStringLiteral("%1: 'plotparm' is no record").arg(group.path()));
    // This is the last step that can refuse the group; the members are assigned only after it, so
    // a damaged group leaves the element as it was. Long names and units are not read and keep
    // their values.
    std::vector<std::vector<double>> cols = readcolumns(group, QStringLiteral("xydata"), 2);
    ax_ = ax;
    fig_ = ax ? ax->get_figure() : nullptr;
    name_ = info.at(QStringLiteral("name")).toString();
    data_ = makeXYData(std::move(cols[0]), std::move(cols[1]));
    return info;
}

const std::vector<double> &VlmXYArtist::xdata() const
{
    if (!data_) throw ValueError(QStringLiteral("the element %1 has no data").arg(pyQuote(name_)));
    // The reference points into data_, so it must not be kept past a load, which puts other data
    // there.
    return data_->x;
}

const std::vector<double> &VlmXYArtist::ydata() const
{
    if (!data_) throw ValueError(QStringLiteral("the element %1 has no data").arg(pyQuote(name_)));
    return data_->y;
}

figureeditwidget::ArtistParmSetter *VlmRecordArtist::parmsetdialog() const { return dialog_; }

void VlmRecordArtist::takestored(const Record &stored, const QLoggingCategory &log,
                                 const std::function<void(const Record &)> &check,
                                 const std::function<bool(const Record &)> &apply)
{
    // A stored record that does not fit used to fail the load, and the element was left
    // out of the figure: opening a file lost it. Now it stays, drawn as a new one.
    loadrefusal_.clear();
    // With no held record, checkedrestyle rethrows a refusal instead of rolling back, and the
    // handler below gets its text. The argument stored must not refer to parm_ itself, as this
    // would destroy it.
    parm_.reset();
    try {
        check(stored);
        if (apply(stored)) return;
        loadrefusal_ = QCoreApplication::translate("VlmLine2d", "%1: the stored settings cannot be drawn").arg(name_);
    } catch (const Error &e) {
        loadrefusal_ = errorText(e);
    }
    // Held although the drawing does not show it, so saving writes the same style back and the
    // dialog opens on it.
    parm_ = stored;
    qCWarning(log).noquote() << loadrefusal_;
    qCCritical(log).noquote() << "newparm has error, return old parm";
}

bool VlmRecordArtist::checkedrestyle(const Record &newparm, const QLoggingCategory &log,
                                     const std::function<void(const Record &)> &check,
                                     const std::function<void(const Record &)> &apply, const std::function<void()> &redraw)
{
    // Leaves the reason in refusal_, where setterwidget's receiver looks for it after the call.
    const auto refused = [&](const Error &e) {
        refusal_ = errorText(e);
        logging::printLine(errorText(e));
        qCCritical(log).noquote() << "newparm has error, return old parm";
    };
    try {
        check(newparm);   // nothing is touched by a record the drawing cannot take
    } catch (const Error &e) {
        refused(e);
        // Without a held record there is nothing to fall back on, so the caller gets the error
        // itself, not false.
        if (!parm_) throw;
        return false;
    }
    try {
        apply(newparm);
    } catch (const Error &e) {
        refused(e);
        if (!parm_) throw;
        try {
            // A failed apply may have set some properties already, for example label and width
            // before a refused line style. Applying the whole held record writes them all back.
            apply(*parm_);
        } catch (const Error &) {
            redraw();
        }
        // Needed after a refusal too, since the drawing was changed and changed back. ax_ is used
        // unchecked here and below, so the element must have axes; a figure is optional.
        if (plot::Figure *f = ax_->get_figure()) f->draw_idle();
        return false;
    }
    parm_ = newparm;
    loadrefusal_.clear();   // the held record is drawn now
    if (plot::Figure *f = ax_->get_figure()) f->draw_idle();
    return true;
}

void VlmRecordArtist::passheld(VlmRecordArtist &out) const
{
    // A record already known to be refused is not tried again, which would raise. The other path
    // restyles an element that holds no record yet, so a refusal there does raise.
    if (!loadrefusal_.isEmpty()) {
        keepheld(out);
        return;
    }
    if (parm_) out.restyle(*parm_);
}

bool VlmRecordArtist::setterwidget(QWidget *parent)
{
    const std::optional<Record> parm = editrecord();
    if (!parm) return false;
    // The dialog may outlive the element (deleted with its window): it reaches the
    // element only while it is still there.
    // An element held by a figure (the usual case) is reached through a weak
    // reference; one held by its caller alone, directly.
    std::weak_ptr<VlmArtist> self = weak_from_this();
    // Remembered now because an expired weak reference looks the same for an element never shared
    // and for one since deleted. Only the first may be reached through the raw pointer.
    const bool shared = !self.expired();
    figureeditwidget::ArtistParmSetter *dialog =
        opensetter(name_, artisttype(), *parm, parent, [self, shared, raw = this](const Record &r, bool flag) {
            VlmRecordArtist *el = raw;
            std::shared_ptr<VlmRecordArtist> held;
            if (shared) {
                // The locked pointer keeps the element alive until the record is applied; if the
                // element is gone, the record is dropped silently.
                held = std::dynamic_pointer_cast<VlmRecordArtist>(self.lock());
                if (!held) return;
                el = held.get();
            }
            // applyset empties refusal_ first, so text found there afterwards belongs to this
            // record.
            el->applyset(r, flag);
            // A refused record is said in the dialog, which stays open with every edit
            // in it, as for the other data elements (it was only logged, and OK closed
            // the dialog with the edits lost).
            if (!el->refusal_.isEmpty())
                throw SettingsRefused(QCoreApplication::translate("VlmDataArtist", "The settings were not applied: %1").arg(el->refusal_));
        });
    // A dialog that could not be made (said by opensetter) leaves the reference as it was.
    if (dialog) dialog_ = dialog;
    // True means there was a record to edit, even if the dialog could not be made.
    return true;
}

void VlmRecordArtist::applyset(const Record &parms, bool)
{
    // Cleared before the early return: otherwise an unchanged record sent after a refused one
    // would report the old refusal again.
    refusal_.clear();
    if (skipequal_ && parm_ && parms == *parm_) return;   // nothing changed
    restyle(parms);
}

QWidget *VlmRecordArtist::getuiparmsetter(QWidget *parent)
{
    const std::optional<Record> parm = editrecord();
    if (!parm) throw ValueError(QStringLiteral("the element %1 has no record to edit").arg(pyQuote(name_)));
    // If the editor cannot be made this raises, and editer_ still points to the one handed out
    // before.
    QWidget *editor = makeeditor(artisttype(), *parm, parent);
    editer_ = editor;
    return editor;
}

} // namespace velmora::vlmfig
