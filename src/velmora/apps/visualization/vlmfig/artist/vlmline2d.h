#pragma once
// The line element (kind "Line2d"): one y column drawn against one x column as a
// single line on one axes of a figure window, styled through a line record.
//
// Every data element of a figure follows the same protocol:
// - built with a name, its data, the axes, the long names and units of its columns
//   and optionally a record; nothing is drawn then;
// - create() draws it, labels the axes from the long names and units ("Current/pA",
//   or "Current" without a unit) and reads its record back from the drawing;
// - parmsetter() restyles it: the record is checked first, so a record the drawing
//   cannot take ("newparm has error, return old parm" in the log) leaves the element
//   as it was, and parmsetter returns false; the held record is kept as given (extra
//   keys and colour names included), because it is what the element saves and pastes;
// - save() writes its group of the figure file: the data node first, then the
//   attributes "artistinfo" {objtype, name, plotparm, axobname} and "artisttype";
//   load() reads such a group onto an axes and draws it (nothing is drawn when the
//   group is damaged: FormatError); a stored record the drawing refuses keeps the
//   element, drawn as a new one and holding that record, and loadrefusal() says why;
// - copy() draws a new element of the same data and record on other axes.
//
// The data of an element are shared, never changed, by the element, its copies and
// the element clipboard: a copy is independent of its source in everything it can
// change (name, record, drawing). GUI thread only.
#include "velmora/apps/visualization/vlmfig/base/artistobj.h"

#include "core/errors.h"
#include "core/record.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QWidget>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmora::h5 {
class File;
class Group;
} // namespace velmora::h5

namespace velmora::plot {
class Axes;
class Line2D;
} // namespace velmora::plot

namespace velmora::figureeditwidget {
class ArtistParmSetter;
}

namespace velmora::vlmfig {

// One series as a line kind draws it: x, y and, for the band element, the y error
// (the half-width of the band); all of one length (checked when drawn).
struct XYData {
    std::vector<double> x;
    std::vector<double> y;
    std::optional<std::vector<double>> yerr;
    // The colour and size columns a scatter builder was given with the pair; they
    // travel with the data (the scatter draws x and y).
    std::optional<std::vector<double>> color, size;
};
using XYDataPtr = std::shared_ptr<const XYData>;
XYDataPtr makeXYData(std::vector<double> x, std::vector<double> y,
                     std::optional<std::vector<double>> yerr = std::nullopt);

// A label as it is drawn (a legend entry, a colour bar's label): any text, but one in
// math text must be one the math parser reads; ValueError with the parser's reason.
void checkLabelText(const QString &label);

// "{long name}/{unit}", or the long name alone when the unit is empty.
QString axisLabel(const QString &longname, const QString &unit);

// ---- the line record "lineparm" (eleven keys, in this order):
// linelabel, linewidth, linestyle, drawstyle, linecolor (#rrggbbaa), markerstyle,
// markersize, markeredgewidth, markeredgecolor, markerfacecolor (as the line holds
// them), fillstyle.
Record getline2dparm(const plot::Line2D &line);
// Applies the eleven keys in that order; raises at the first key that is missing or
// refused (the keys before it stay applied). Keys it does not read are ignored.
void setline2dparm(plot::Line2D &line, const Record &parm);
// Raises what setline2dparm would raise, touching no drawing; also refuses widths and
// sizes outside 0 to 1000 points and colours that are none.
void checkline2dparm(const Record &parm);

// ---- data nodes: a frame of float columns labelled 0, 1, ... with the row index
// 0 ... n-1, written below the element group under key.
void writecolumns(const h5::Group &group, const QString &key, const std::vector<const std::vector<double> *> &cols);
// The first `count` columns of such a frame; FormatError when it has fewer or holds
// other than numbers.
std::vector<std::vector<double>> readcolumns(const h5::Group &group, const QString &key, int count);

// The group's "artistinfo" record; FormatError when absent, not a record, or without a
// text "name".
Record readartistinfo(const h5::Group &group);

// A record an element refused, thrown by the receiver handed to opensetter. Its message
// is the whole text for the user ("The settings were not applied: " and the refusal with
// its own kind), so the dialog shows it without a kind in front.
class SettingsRefused : public ValueError {
public:
    using ValueError::ValueError;
};

// The settings dialog of an element: the editor of its kind on its record, titled
// "<name> Parameter Setting", its parmSignal going to apply; shown without blocking.
figureeditwidget::ArtistParmSetter *opensetter(const QString &name, const QString &kind, const Record &parm,
                                               QWidget *parent, std::function<void(const Record &, bool)> apply);
// The editor of a kind on a record, filled.
QWidget *makeeditor(const QString &kind, const Record &parm, QWidget *parent);

// The common part of the data elements styled through one record they hold beside
// their drawing (line, band, stem, scatter, density scatter, ellipse, the line
// template): the name, the held record, the long names and units of the columns,
// the settings dialog and the embedded editor.
class VlmRecordArtist : public VlmArtist {
public:
    QString name() const override { return name_; }
    void setName(const QString &name) override { name_ = name; }
    // The held record; empty while there is none.
    Record plotparm() const override { return parm_.value_or(Record()); }
    const std::optional<Record> &heldparm() const { return parm_; }
    // The same as the kind's parmsetter; refusal() then says why it was refused.
    void setPlotparm(const Record &parm) override
    {
        refusal_.clear();
        restyle(parm);
    }

    // ---- editing hooks
    // The settings dialog over parent (titled "<name> Parameter Setting"), wired to
    // applyset and shown without blocking; false for an element with no record to edit.
    bool setterwidget(QWidget *parent) override;
    // The dialog's receiver (OK and Apply alike): applies the record it is sent; the
    // kinds that skip an equal record change and redraw nothing for one.
    void applyset(const Record &parms, bool flag);
    // An editor filled with the record, for a host that embeds it; parent owns it.
    // ValueError for an element with no record to edit.
    QWidget *getuiparmsetter(QWidget *parent = nullptr);
    // The dialog opened last (none once it closed) and the editor handed out last.
    figureeditwidget::ArtistParmSetter *parmsetdialog() const;
    QWidget *editer() const { return editer_; }

    // After load: why the stored record was refused (the element was kept, drawn as a
    // new one, holding the stored record), or empty.
    QString loadrefusal() const override { return loadrefusal_; }
    // Why the last record handed to applyset was refused, or empty.
    QString refusal() const override { return refusal_; }

    QString xname() const { return longnames_.value(0); }
    QString yname() const { return longnames_.value(1); }
    QString xunits() const { return units_.value(0); }
    QString yunits() const { return units_.value(1); }
    QString xlabel() const { return axisLabel(xname(), xunits()); }
    QString ylabel() const { return axisLabel(yname(), yunits()); }

protected:
    // skipequal: the dialog's record equal to the held one is not applied again.
    VlmRecordArtist(QString name, plot::Axes *ax, QStringList longnames, QStringList units,
                    std::optional<Record> plotparm, bool skipequal = false);
    ~VlmRecordArtist() override;

    // Applies a record as the kind's parmsetter does.
    virtual void restyle(const Record &parm) = 0;
    // The record the dialog and the editor start from: the held one, else the one read
    // from the drawing; none when there is nothing to edit.
    virtual std::optional<Record> editrecord() const = 0;

    // The checked restyle: check raises for a record the drawing cannot take and
    // touches nothing; apply applies a record to the drawing. A record refused by
    // either is logged ("newparm has error, return old parm") and false is returned;
    // one refused half-way is undone by applying the held record again, and when the
    // drawing refuses that too, redraw makes a new drawing from the data and the held
    // record in its place. Raises what was refused when there is no held record.
    // On success the record is held and the figure redrawn.
    bool checkedrestyle(const Record &newparm, const QLoggingCategory &log, const std::function<void(const Record &)> &check,
                        const std::function<void(const Record &)> &apply, const std::function<void()> &redraw);

    // The stored record of a group being read, on the element just drawn as a new one:
    // applied through apply when check takes it. A record refused by either does not
    // cost the element: it stays drawn as a new one, holds the stored record (what is
    // saved again), and loadrefusal() says why (logged too).
    void takestored(const Record &stored, const QLoggingCategory &log, const std::function<void(const Record &)> &check,
                    const std::function<bool(const Record &)> &apply);
    // A copy's record, out drawn as a new one: the held record applied through out's
    // restyle or, while the held record is a stored one the drawing refused, handed to
    // out as it is held (out stays drawn as a new one, as this one is). A copy of such
    // an element used to fail at the refused record, and so did its paste.
    void passheld(VlmRecordArtist &out) const;
    // The same for an undrawn copy (the element clipboard's): the held record and why
    // it was refused.
    void keepheld(VlmRecordArtist &out) const
    {
        out.parm_ = parm_;
        out.loadrefusal_ = loadrefusal_;
    }

    QString name_;
    std::optional<Record> parm_;
    QString loadrefusal_;
    // Set by a kind's parmsetter when it refuses a record (cleared by applyset).
    QString refusal_;
    QStringList longnames_;
    QStringList units_;
    QPointer<figureeditwidget::ArtistParmSetter> dialog_;
    QPointer<QWidget> editer_;

private:
    bool skipequal_;
};

// A VlmRecordArtist that draws one x-y series (XYData).
class VlmXYArtist : public VlmRecordArtist {
public:
    const XYDataPtr &data() const { return data_; }
    // ValueError for an element without data.
    const std::vector<double> &xdata() const;
    const std::vector<double> &ydata() const;

protected:
    VlmXYArtist(QString name, XYDataPtr data, plot::Axes *ax, QStringList longnames, QStringList units,
                std::optional<Record> plotparm, bool skipequal = false);
    ~VlmXYArtist() override;
    // ValueError unless the element has axes and x and y of one length.
    void requireDrawable() const;
    // Writes the x and y columns ("xydata") and the element's record: its kind, name,
    // style, the extra entries, and the axes it lies on.
    void saveXY(const h5::Group &group, const QString &axname, const Record &extra = {}) const;
    // Reads what saveXY() wrote and takes the axes, name and data; nothing changes when
    // the style record is missing or no record (FormatError naming the group). Returns
    // the element's record, the style under "plotparm" (the kind applies it with
    // takestored once drawn).
    Record loadXY(plot::Axes *ax, const h5::Group &group);

    XYDataPtr data_;
};

class VlmLine2d : public VlmXYArtist {
public:
    static constexpr const char *kind = "Line2d";
    static constexpr bool fitenabled = true;

    explicit VlmLine2d(QString name = QStringLiteral("line0"), XYDataPtr data = nullptr, plot::Axes *ax = nullptr,
                       QStringList longnames = {QStringLiteral("X"), QStringLiteral("Y")},
                       QStringList units = {QString(), QString()}, std::optional<Record> plotparm = std::nullopt);
    ~VlmLine2d() override;

    QString artisttype() const override { return QString::fromLatin1(kind); }
    // Takes the drawn line off its axes (the caller redraws); ValueError when the element
    // has no drawn line (never drawn, or removed already).
    void remove() override;

    void create();
    // Draws a new line from the data, labelled with the name; an earlier line is no
    // longer tracked. ValueError without axes or data, or for x and y of unequal length.
    void plot();
    void save(h5::File &hf, const h5::Group &group) const override;
    void load(plot::Axes *ax, const h5::File &hf, const h5::Group &group) override;
    // A new element on ax named "line0" (the figure window renames it when taken).
    VlmArtistPtr copy(plot::Axes *ax) const override;
    std::shared_ptr<VlmLine2d> copy(const QString &name, plot::Axes *ax) const;
    VlmArtistPtr detach() const override;
    bool drew(const plot::Artist *a) const override;

    // The style of the drawn line.
    Record paramfetchter() const;
    // Applies, redraws and keeps newparm; false (logged, nothing changed) when it cannot
    // be applied. Raises only when there is no drawn line, or when the element holds
    // no record to fall back on. The settings dialog skips a record equal to the held one.
    bool parmsetter(const Record &newparm);

    // ---- fitting
    std::optional<std::vector<FitColumn>> fitobjdata() const override;

    plot::Line2D *artist() const { return line_; }

protected:
    plot::Artist *draw(const Record &parm) override;

private:
    void restyle(const Record &parm) override { parmsetter(parm); }
    std::optional<Record> editrecord() const override;
    plot::Line2D *line_ = nullptr;
};

} // namespace velmora::vlmfig
