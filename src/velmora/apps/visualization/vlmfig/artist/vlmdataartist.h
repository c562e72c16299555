#pragma once
// The common part of the data elements (stacked areas, event rasters, histograms,
// images, bars, pies, boxes, violins, density curves): an element that keeps its own
// data arrays, writes them into its element group beside "artistinfo" and
// "artisttype", reads them back, and may draw more than one object of the engine
// (the first is the one the window picks and tags; the others go and come with it).
//
// A data element is always drawn from its data and its record: applying a record
// (parmsetter, setPlotparm, load, copy) makes a new drawing with the record applied and
// only then takes the former drawing away, so a record the drawing cannot take
// changes nothing (parmsetter logs "newparm has error, return old parm" and returns
// false). A drawing that fails half-way takes off whatever it had added. The settings
// dialog and the embedded editor work on the held record. GUI thread only.
#include "velmora/apps/visualization/vlmfig/base/artistobj.h"

#include <QPointer>
#include <QWidget>
#include <QStringList>

#include <functional>
#include <vector>

class QLoggingCategory;

namespace velmora::figureeditwidget {
class ArtistParmSetter;
}

namespace velmora::vlmfig {

// Columns of equal length (one per layer, event row, ...).
using Columns = std::vector<std::vector<double>>;

class VlmDataArtist : public VlmArtist {
public:
    using VlmArtist::VlmArtist;
    void remove() override;
    bool drew(const plot::Artist *a) const override;
    // A new element of the same data, name and record, drawn on ax. While the record is
    // a stored one the drawing refused, the copy is drawn as a new one and holds it, as
    // this element does.
    VlmArtistPtr copy(plot::Axes *ax) const override;
    // The same, undrawn and on no axes (what the element clipboard holds).
    VlmArtistPtr detach() const override;

    // Applies, redraws and keeps newparm; false (logged, nothing changed) when the
    // drawing cannot take it: refusal() then says why.
    bool parmsetter(const Record &newparm);
    QString refusal() const override { return refusal_; }
    // After load: why the stored record was refused (the element kept it and was drawn
    // as a new one), or empty.
    QString loadrefusal() const override;
    // The figure's registry and paste reach these; the drawn objects keep their own
    // legend labels (the window tags them with the element's name besides).
    void setPlotparm(const Record &parm) override;
    // A paste of a figure set-up hands the record to parmsetter: one the drawing refuses
    // (bars, boxes or violins of another count, a colour list too short) is logged and
    // the element keeps its own, and the paste goes on with the other elements, the axes
    // and the figure, where it stopped at the element with a warning and left them as
    // they were.
    void setSetupparm(const Record &parm) override { parmsetter(parm); }
    void setName(const QString &name) override;
    void plot();
    void place(plot::Axes *ax, plot::Figure *fig, const QString &name, const Record &parm);

    // ---- editing hooks
    // The settings dialog of the kind's editor on the held record, titled "<name>
    // Parameter Setting", its OK and Apply going to applyset; shown without blocking.
    bool setterwidget(QWidget *parent) override;
    // The dialog's receiver (OK and Apply alike); a kind that skips equal records
    // applies nothing for a record equal to the held one. False when the record was
    // refused. The settings dialog shows a refusal and stays open with its edits.
    bool applyset(const Record &parms, bool flag);
    // The kind's editor filled with the held record, for a host that embeds it.
    QWidget *getuiparmsetter(QWidget *parent = nullptr);
    figureeditwidget::ArtistParmSetter *parmsetdialog() const;
    QWidget *editer() const { return editer_; }

    // What a column without a finite value is told (the builders say it before they ask
    // anything).
    static QString noValuesMessage(const QString &column);

protected:
    // The artists on the element's axes that are not among before (what a call of the
    // engine added besides what it returned).
    std::vector<plot::Artist *> addedSince(const std::vector<plot::Artist *> &before) const;
    // The finite values of each column. Values that are not (NaN, infinities) are left
    // out and counted in the log under the column's name; a column left without any
    // value is a ValueError naming it.
    static Columns finiteColumns(const Columns &columns, const QStringList &names, const QLoggingCategory &log);
    // The same without copies: fn(i, finite values of column i) on several threads,
    // handed the column itself when it holds only finite values. `light`: fn costs
    // little for each value, so a small selection stays on one thread.
    static void forFiniteColumns(const Columns &columns, const QStringList &names, const QLoggingCategory &log,
                                 const std::function<void(size_t, const std::vector<double> &)> &fn, bool light = false);
    // Whether the dialog's record equal to the held one is applied again.
    virtual bool skipsEqual() const { return true; }
    // A data element reports no mouse picks (the window drags overlays only); the kinds
    // that are pickable say so. Every object the element draws takes this picker.
    Value picker() const override { return Value(); }
    // The builders and the window redraw after they draw an element or take it away;
    // the kinds whose removal redraws by itself say so.
    bool redrawsdrawing() const override { return false; }
    bool redrawsremoval() const override { return false; }
    // The module's logger, where a refused record is said.
    virtual const QLoggingCategory &log() const;
    // The element's record in its group, "artistinfo" with the keys of order ("objtype",
    // "name", "plotparm" and "axobname" from the element, the others from extra), then
    // "artisttype". The kinds write their data nodes first, so that a node that cannot
    // be written leaves no element record behind.
    void saveinfo(const h5::Group &group, const QStringList &order, const Record &extra = {}) const;
    // The group's record, checked: FormatError for a missing or wrong name, or no
    // "plotparm" (a "plotparm" that is no record is the drawing's to refuse).
    static Record loadinfo(const h5::Group &group);
    // FormatError naming the first of keys the record lacks.
    static void needinfo(const Record &info, const h5::Group &group, const QStringList &keys);
    // Sets name and record from what loadinfo read, and draws. A stored record the
    // drawing refuses (one that is no record too) keeps the element when the kind says
    // so (keepsRefusedRecord): it is drawn as a new one, holds the stored record, and
    // loadrefusal() says why (logged too). Otherwise, and for data that cannot be drawn
    // at all, a FormatError: the figure opens without the element.
    void loaddrawn(plot::Axes *ax, const Record &info);
    // Whether a stored record the drawing refuses keeps the element (drawn as a new one)
    // or leaves it out of the figure read; the kinds whose reading fails on such a
    // record (the pie, the density curves, the histogram) say no.
    virtual bool keepsRefusedRecord() const { return true; }
    // Whether the kind stores "no record" as none (the wireframe, which draws without
    // one): an empty record is written as none, and none is read as a new element's.
    virtual bool noneIsNoRecord() const { return false; }
    // An undrawn element of the same kind, data, name and record, on no axes.
    virtual std::shared_ptr<VlmDataArtist> clone() const = 0;
    // Draws out (a clone) on ax under name with this element's record, as copy() does.
    void placecopy(VlmDataArtist &out, plot::Axes *ax, const QString &name) const;
    // Drawing options stored beside the record ("initparm") that the kind could not
    // take on load, after loaddrawn: the kind draws with its defaults instead, the stored
    // value is written again in their place (savedinit), goes with copies and the
    // element clipboard, and loadrefusal() says why (logged too). Such options used to
    // leave the element out of the figure, or were replaced by the defaults on save.
    void refuseinit(const Value &stored, const QString &why) { refusestored(QStringLiteral("initparm"), stored, why); }
    // What is written as the drawing options: the stored value refused, else init.
    Value savedinit(const Record &init) const { return savedvalue(QStringLiteral("initparm"), Value(init)); }
    // The same for any value stored beside the record under key (the bars' and event
    // rasters' orientation): drawn with the kind's default, the stored value kept.
    void refusestored(const QString &key, const Value &stored, const QString &why);
    Value savedvalue(const QString &key, const Value &drawn) const { return storedbeside_.value(key, drawn); }
    // Draws everything from parm: the objects made, the first one returned by draw().
    // Raises before anything of the former drawing is taken away.
    virtual std::vector<plot::Artist *> drawAll(const Record &parm) = 0;
    plot::Artist *draw(const Record &parm) final;

    // Data nodes of an element group, labelled frames: an array as one column labelled
    // 0, columns labelled 0 .. k-1 (shorter ones padded with NaN), rows labelled from 0;
    // texts as one column of texts. Reading takes the bare arrays of earlier figure
    // files as well, and raises FormatError for a missing or misshapen node; an array
    // is read row after row.
    static void writeArray(const h5::Group &group, const QString &name, const std::vector<double> &v);
    static void writeColumns(const h5::Group &group, const QString &name, const Columns &c);
    static void writeTexts(const h5::Group &group, const QString &name, const QStringList &texts);
    static std::vector<double> readArray(const h5::Group &group, const QString &name);
    static Columns readColumns(const h5::Group &group, const QString &name);
    static QStringList readTexts(const h5::Group &group, const QString &name);
    // Whether the node is a frame whose first column holds texts.
    static bool holdsTexts(const h5::Group &group, const QString &name);
    // The long names of the element's data in its group ("longnames" attribute).
    static void writeNames(const h5::Group &group, const QString &key, const QStringList &names);
    static QStringList readNames(const h5::Group &group, const QString &key);

private:
    void relabel();
    // Takes the drawn artists off (those of the element's axes in one pass).
    void takeoff(const std::vector<plot::Artist *> &artists) const;
    std::vector<plot::Artist *> extras_;
    QString firstLabel_;
    QString refusal_;
    // The held record is a stored one the drawing refused (drawn as a new one).
    bool storedrefused_ = false;
    // Values stored beside the record that the kind could not take, by key.
    Record storedbeside_;
    QPointer<figureeditwidget::ArtistParmSetter> dialog_;
    QPointer<QWidget> editer_;
};

} // namespace velmora::vlmfig

namespace velmora::vlmfig {
// Registers the kinds of the data elements in the process' element registry (kinds
// already there are kept) and the settings editors of those that have one; later
// calls do nothing.
void registerDataElements();
} // namespace velmora::vlmfig
