#pragma once
// The plot elements a figure window keeps, as far as the window needs them: the
// element kind that can be written into a figure group and read back (VlmArtist),
// the registry of kinds by their type key (artistobj), and the overlay kinds the
// window adds itself: axes notes (VlmTextNote), figure texts (VlmFigureText),
// infinite lines (VlmInfLine) and spans (VlmInfSpan).
//
// An element draws one object on its axes (or figure), tagged with the attribute
// "vlmlabel" = the element's name, and finds itself again from that object only by
// comparing it with the object it drew: no stored pointer of the engine's artist
// is trusted after the element removed it.
//
// Element groups hold "artistinfo" (a JSON record {objtype, name, plotparm, axobname})
// and "artisttype" (text). GUI thread only.
#include "velmora/apps/visualization/vlmfig/base/figuresetuprw.h"

#include "core/record.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace velmora::h5 {
class File;
class Group;
} // namespace velmora::h5

namespace velmora::plot {
class Artist;
class Axes;
class Figure;
class Line2D;
class Text;
struct Point;
} // namespace velmora::plot

namespace velmora::vlmfig {

// A data column an element hands to curve fitting: the column's long name and its
// values, shared with the element (never copied).
struct FitColumn {
    QString name;
    std::shared_ptr<const std::vector<double>> data;
};

class VlmArtist : public FigureElement, public std::enable_shared_from_this<VlmArtist> {
public:
    VlmArtist(QString name, plot::Axes *ax, Record plotparm);
    ~VlmArtist() override;

    QString name() const override { return name_; }
    void setName(const QString &name) override;
    // The record in force; while the element stands in for a stored record the drawing
    // refused (placestored), that stored record.
    Record plotparm() const override { return stored_ ? *stored_ : parm_; }
    // Applies the record: the drawing is made again from it; a record the kind cannot
    // draw raises and keeps the previous one (and its drawing).
    void setPlotparm(const Record &parm) override;
    void remove() override;

    plot::Axes *ax() const { return ax_; }
    QString axobname() const { return axobname_; }
    void setAxobname(const QString &n) { axobname_ = n; }
    // The object drawn now, or null.
    plot::Artist *drawn() const { return drawn_; }

    // Draws the element from its record on its axes (a former drawing goes first).
    void plot();
    // Moves the element to a pointer position (data coordinates of its axes, and the
    // same point in figure fraction); the kinds that cannot move do nothing.
    virtual void updatepos(const plot::Point &data, const plot::Point &figfraction);
    // Changes the text of the text kinds; false for the others.
    virtual bool updatetext(const QString &text);
    // A new element of the same kind and record on ax (drawn).
    virtual std::shared_ptr<VlmArtist> copy(plot::Axes *ax) const;
    // For the kinds that draw data: an undrawn copy that shares the data and record and
    // refers to nothing of this element's window, for the element clipboard; null for
    // the kinds that a record alone rebuilds.
    virtual std::shared_ptr<VlmArtist> detach() const { return nullptr; }
    // Whether a is (part of) what the element drew now.
    virtual bool drew(const plot::Artist *a) const { return a && a == drawn_; }
    // Opens the element's settings dialog over parent; false for the kinds that have none.
    virtual bool setterwidget(QWidget *parent);
    // The columns the element offers to curve fitting (x, then y), or none.
    virtual std::optional<std::vector<FitColumn>> fitobjdata() const { return std::nullopt; }
    // Draws the element under name from parm on ax (a figure text: on fig); raises
    // before anything changes when the record cannot be drawn.
    void place(plot::Axes *ax, plot::Figure *fig, const QString &name, const Record &parm);
    // The same for a record read back (a figure file, the element clipboard): a record
    // the drawing refuses does not cost the element. It is drawn from standin(stored)
    // instead, holds the stored record as its plotparm() (written again as it was, handed
    // to copies) until it is moved, edited or given another record, and loadrefusal()
    // says why (logged too). Raises only when nothing can be drawn from the record.
    void placestored(plot::Axes *ax, plot::Figure *fig, const QString &name, const Record &stored);
    // The same for a record read from a figure file: one the drawing refuses leaves the
    // element out of the figure (FormatError); the window keeps its group as read.
    void placeread(plot::Axes *ax, plot::Figure *fig, const QString &name, const Record &stored);
    // Whether the element is a text that can be edited in place.
    virtual bool isText() const { return false; }
    // Whether the element is an overlay the canvas edits (a text, a note, an infinite
    // line or a span): only overlays are picked with the mouse. Every other kind shows
    // data, and the window asks before it deletes one.
    virtual bool isOverlay() const { return false; }

    // The element group: "artistinfo" and "artisttype".
    virtual void save(h5::File &hf, const h5::Group &group) const;
    // Reads the element group onto ax and draws it; raises on a wrong group.
    virtual void load(plot::Axes *ax, const h5::File &hf, const h5::Group &group);
    // After load: why the element's stored record could not be drawn (the element was
    // kept, drawn as a new one, with the stored record as its own), or empty.
    virtual QString loadrefusal() const { return storedrefusal_; }
    // Why the last record handed over was refused, or empty: the kinds that refuse a
    // record without raising (they log it and keep their own) say it here.
    virtual QString refusal() const { return QString(); }

protected:
    // Draws the record on the axes (or figure); returns the object drawn.
    virtual plot::Artist *draw(const Record &parm) = 0;
    // What the drawn object is picked with: true, or a pick radius in points.
    virtual Value picker() const { return true; }
    // Whether drawing, applying and removing ask the canvas for a redraw; the overlays
    // that leave redrawing to their callers (the figure window) say no.
    virtual bool drawsitself() const { return true; }
    // Whether a first drawing (plot) and a removal ask for one as well; the kinds whose
    // callers redraw after them (the window registers a new element and redraws, and
    // redraws after a delete) say no. Applying a record, a load and a copy always do.
    virtual bool redrawsdrawing() const { return drawsitself(); }
    virtual bool redrawsremoval() const { return drawsitself(); }
    // An idle redraw of the figure, for the kinds that draw themselves.
    void redraw();
    // What is drawn in place of a stored record the drawing refused: the parts of it
    // that can be drawn, the rest at their defaults. Raises when the record holds
    // nothing to draw from (the kinds that a record alone rebuilds say what that is).
    virtual Record standin(const Record &stored) const;
    // Sets a new record without drawing (the kinds that move keep their position).
    void keep(Record parm)
    {
        parm_ = std::move(parm);
        stored_.reset();
    }
    // The record the drawing was made from (the stand-in of a refused stored record).
    const Record &drawnparm() const { return parm_; }
    // Takes over the stored record src stands in for (copies, the element clipboard).
    void takestoredfrom(const VlmArtist &src)
    {
        stored_ = src.stored_;
        storedrefusal_ = src.storedrefusal_;
    }
    plot::Axes *ax_;
    plot::Figure *fig_ = nullptr;

private:
    void tag(plot::Artist *a);
    QString name_;
    QString axobname_;
    Record parm_;
    // A stored record the drawing refused, held while parm_ is its stand-in.
    std::optional<Record> stored_;
    QString storedrefusal_;
    plot::Artist *drawn_ = nullptr;
};
using VlmArtistPtr = std::shared_ptr<VlmArtist>;

// An element held by the element clipboard: its kind, name and record, drawn on
// no axes (it outlives the window it came from); for the kinds that draw data, an
// undrawn copy holding the data too (VlmArtist::detach).
struct ElementCopy {
    QString kind;
    QString name;
    Record parm;
    std::shared_ptr<VlmArtist> element;
    QString axtype;   // the kind of the axes it was copied from ("default", "polar", ...)
};

// The registry of element kinds: type key -> maker of an empty element.
class Artistobj {
public:
    using Maker = std::function<VlmArtistPtr()>;
    void registerKind(const QString &key, Maker maker);
    bool contains(const QString &key) const { return kinds_.count(key) > 0; }
    // A new empty element of the kind; KeyError for a key not registered.
    VlmArtistPtr make(const QString &key) const;

private:
    std::map<QString, Maker> kinds_;
};
// The process' registry, with the overlay kinds registered.
Artistobj &artistobj();

// An axes note: {"model": "annotation", "value": {text, xy, [xytext, arrowprops],
// color, [bbox], fontdict, [rotation]}}, xy in figure fraction (the text's anchor)
// and xytext in axes fraction when an arrow is drawn to xy. A record that names
// "xycoords" and "textcoords" (the text dialog's) points the arrow at xy in xycoords
// and puts the text at xytext in textcoords; a drag then moves xytext.
class VlmTextNote : public VlmArtist {
public:
    explicit VlmTextNote(QString name = QStringLiteral("note0"), plot::Axes *ax = nullptr, Record plotparm = {});
    QString artisttype() const override { return QStringLiteral("TextNote"); }
    void updatepos(const plot::Point &data, const plot::Point &figfraction) override;
    bool updatetext(const QString &text) override;
    bool isText() const override { return true; }
    bool isOverlay() const override { return true; }

protected:
    plot::Artist *draw(const Record &parm) override;
    Value picker() const override { return 15; }
    // The text alone in the default look, at "xy" (figure fraction) or, where that is
    // no pair, in the middle of the figure; nothing without a "value" holding "text".
    Record standin(const Record &stored) const override;

private:
    plot::Text *drawnote(const Record &parm);
    plot::Point textPoint(const plot::Point &figfraction, const QString &coords) const;
};

// A text of the figure itself, in figure fraction: {"model": "text", "value": {...}}.
// Picked within 15 points. It never asks for a redraw: the figure window redraws after
// it draws, moves, edits or removes one. The figure file keeps figure texts in the
// figure group's "figtext"; an element group of this kind ("FigText", or "FigureText"
// as earlier versions named it) is read back too (load).
class VlmFigureText : public VlmArtist {
public:
    static constexpr const char *kind = "FigText";
    VlmFigureText(QString name, plot::Figure *fig, Record plotparm = {});
    QString artisttype() const override { return QString::fromLatin1(kind); }
    void updatepos(const plot::Point &data, const plot::Point &figfraction) override;
    bool updatetext(const QString &text) override;
    bool isText() const override { return true; }
    bool isOverlay() const override { return true; }
    // A figure text is not copied: null (the window copies the elements of axes only).
    std::shared_ptr<VlmArtist> copy(plot::Axes *ax) const override;
    // The element group: "artistinfo" {objtype, name, plotparm} and "artisttype".
    void save(h5::File &hf, const h5::Group &group) const override;
    // Takes fig, restores name and record from the group and draws (a record the drawing
    // refuses as placestored says); FormatError for a group without them.
    bool load(plot::Figure *fig, const h5::Group &group);
    using VlmArtist::load;

protected:
    plot::Artist *draw(const Record &parm) override;
    Value picker() const override { return 15; }
    bool drawsitself() const override { return false; }
    // As the axes note's.
    Record standin(const Record &stored) const override;
};

// How the overlays' settings are read, applied and edited: the line record and the
// settings dialogs live in the element layer, which installs these when it registers
// its kinds (registerDataElements). Until then an overlay has no settings dialog, and
// a line reads no settings.
struct OverlayEditing {
    // The line record of a drawn line, and its application (raises at a refused key).
    std::function<Record(const plot::Line2D &)> readline;
    std::function<void(plot::Line2D &, const Record &)> applyline;
    // The settings dialog of an element (its editor kind on parm), its OK and Apply
    // going to apply; false when none was opened.
    std::function<bool(const QString &name, const QString &kind, const Record &parm, QWidget *parent,
                       std::function<void(const Record &, bool)> apply)>
        open;
    // The editor of a kind on a record, filled.
    std::function<QWidget *(const QString &kind, const Record &parm, QWidget *parent)> editor;
};
OverlayEditing &overlayEditing();

// An overlay whose look is a settings record of its own beside its drawing record
// (plotparm, where it lies): the infinite line's line record, the span's fill record.
// The settings are read back from the drawn object until a record is applied; an
// applied record stays on every later drawing (a drag, a new drawing record), goes
// into the element group beside "plotparm" under settingsKey(), and travels with
// copies and the element clipboard.
class VlmStyledOverlay : public VlmArtist {
public:
    using VlmArtist::VlmArtist;
    bool isOverlay() const override { return true; }
    // The record applied last or, before any, the drawn object's look (empty while
    // nothing is drawn).
    Record settings() const;
    // The look of the drawn object (raises while nothing is drawn).
    virtual Record paramfetchter() const = 0;
    // Applies newparm and keeps it; a record that is refused is logged "newparm has
    // error, return old parm", the former look comes back whole and false is returned.
    bool parmsetter(const Record &newparm);
    // The settings dialog's receiver (OK and Apply alike).
    void applyset(const Record &parms, bool flag);
    // The settings dialog on settings(), titled "<name> Parameter Setting", shown
    // without blocking; false when the editing layer is not there.
    bool setterwidget(QWidget *parent) override;
    // The editor of the settings, filled, for a host that embeds it (null without the
    // editing layer).
    QWidget *getuiparmsetter(QWidget *parent = nullptr);
    std::shared_ptr<VlmArtist> copy(plot::Axes *ax) const override;
    std::shared_ptr<VlmArtist> detach() const override;
    void save(h5::File &hf, const h5::Group &group) const override;
    // A stored look the drawing refuses keeps a span: drawn as a new one, holding the
    // stored look (saved again as it was) until another is applied, and loadrefusal()
    // says why (logged too); a line has no former look to fall back on and is left out
    // (FormatError). A drawing record that cannot be drawn leaves the element out too.
    void load(plot::Axes *ax, const h5::File &hf, const h5::Group &group) override;
    QString loadrefusal() const override;
    // A paste of a figure set-up carries the look, which restyles the element where it is.
    Record setupparm() const override { return settings(); }
    void setSetupparm(const Record &parm) override { parmsetter(parm); }

protected:
    virtual QString settingsKey() const = 0;
    virtual QString editorKind() const = 0;
    // Whether a stored look the drawing refuses keeps the element (see load).
    virtual bool keepsRefusedLook() const { return true; }
    // Draws the drawing record (without the kept look).
    virtual plot::Artist *drawshape(const Record &parm) = 0;
    // Puts a settings record on a drawn object; raises when it is refused.
    virtual void applysettings(plot::Artist &drawn, const Record &parm) const = 0;
    plot::Artist *draw(const Record &parm) final;

private:
    std::optional<Record> settings_;
    // The held settings are a stored look the drawing refused: kept, not drawn.
    bool lookrefused_ = false;
    QString lookrefusal_;
};

// An infinite line: {"linetype": "VLine"|"HLine"|"slopeline", "pos", "min", "max",
// "tansform": "data"|"axes", "by": "coord"|"slope", "xy1", "xy2" or "slope"}, drawn
// red, unclipped, picked within 5 points; a slope line given by a slope with "tansform"
// "axes" lies in axes fraction, every other line in data coordinates. Its settings are
// the line record "lineparm" (linelabel, linewidth, linestyle, drawstyle, linecolor,
// markerstyle, markersize, markeredgewidth, markeredgecolor, markerfacecolor,
// fillstyle), edited as a line ("Line2d"). It leaves redrawing to the figure window
// (a drag moves the line without drawing; parmsetter asks for a redraw).
class VlmInfLine : public VlmStyledOverlay {
public:
    explicit VlmInfLine(QString name = QStringLiteral("infine0"), plot::Axes *ax = nullptr, Record plotparm = {});
    QString artisttype() const override { return QStringLiteral("InfLine"); }
    QString linetype() const { return plotparm().value(QStringLiteral("linetype")).asString(); }
    // The drawing record.
    Record drawparm() const { return plotparm(); }
    void updatepos(const plot::Point &data, const plot::Point &figfraction) override;
    Record paramfetchter() const override;

protected:
    QString settingsKey() const override { return QStringLiteral("lineparm"); }
    QString editorKind() const override { return QStringLiteral("Line2d"); }
    bool keepsRefusedLook() const override { return false; }
    Value picker() const override { return 5; }
    bool drawsitself() const override { return false; }
    plot::Artist *drawshape(const Record &parm) override;
    // The line of the stored kind without its style; a position that is no number at
    // the middle of the axes' view, an extent that is none across the whole axes, a
    // slope that is none 1. Nothing for a kind that is none of the three.
    Record standin(const Record &stored) const override;
    void applysettings(plot::Artist &drawn, const Record &parm) const override;
};

// A span: {"spantype": "vspan"|"hspan", "xmin", "xmax", "ymin", "ymax", [color, alpha]}.
// Its settings are the fill record "spanparm" {"fc": the face colour (#rrggbbaa as
// read back), "alpha": 0..1 or null}, edited as a polygon ("polygon"); a record is
// checked whole before any of it is applied.
class VlmInfSpan : public VlmStyledOverlay {
public:
    explicit VlmInfSpan(QString name = QStringLiteral("infspan0"), plot::Axes *ax = nullptr, Record plotparm = {});
    QString artisttype() const override { return QStringLiteral("InfSpan"); }
    void updatepos(const plot::Point &data, const plot::Point &figfraction) override;
    Record paramfetchter() const override;

protected:
    QString settingsKey() const override { return QStringLiteral("spanparm"); }
    QString editorKind() const override { return QStringLiteral("polygon"); }
    Value picker() const override { return 5; }
    plot::Artist *drawshape(const Record &parm) override;
    // The band of the stored kind without its style; bounds that are no numbers at the
    // middle third of the axes' view along the band and across the whole axes. Nothing
    // for a kind that is neither.
    Record standin(const Record &stored) const override;
    void applysettings(plot::Artist &drawn, const Record &parm) const override;
};

} // namespace velmora::vlmfig
