#pragma once
// The figure setup model (velmora.apps.visualization.vlmfig.base.figuresetuprw).
// "In this class, we record all the figure artists, setting parms and save/load methods."
//
// Every 2-D figure window keeps one FigureSetupRw around its figure. It holds
// - the axes registry: axes under free names ("ax0", "ax1", twins "ax0_twinx"), in
//   registration order, with their kind, grid position and twin partner;
// - the element registry: plot elements per axes under names free on that axes;
// - the parameter container parm(): "figureparam" (the figure record), "axesparm"
//   (axes name -> axes record or null), "artristparm", "initdrawparm".
// Records are plain Records whose keys are the figure file's stored format:
//   figure record   figsize (cm), facecolor, [height_ratios, width_ratios, suptitle,
//                   supxlabel, supylabel], autolayout, top, bottom, left, right,
//                   hspace, wspace, [alignedx, alignedy]
//   axes record     type, [faceparm], [xaxisparm], [yaxisparm], [zaxisparm]
//   face record     title and font, axfc, aspect, 16 spine entries, legend, grid
//   axis record     label and font, limits, side, locator and formatter by class name
//                   with their parameters, tick-label font, tick marks, rotation, colour
// Readers build records from the live figure; writers apply records to it.
//
// Applying is all or nothing: every writer first checks the whole record (each key
// it reads, the kind and range of each value, locator counts and formatter strings)
// and builds the tickers it will set, so a record that fails changes nothing and the
// error (ValueError, KeyError or TypeError) names the key. Should the engine still
// refuse a step, the parts applied before it are restored from a record read just
// before. Locator and formatter parameters are held to bounds, so a crafted file
// cannot ask for millions of ticks or hand a formatter an unchecked format string.
//
// The model never draws: every change ends with a deferred redraw (Figure::draw_idle).
// It shows nothing; it logs the warning of a paste between different grids and each
// text it turns to show as typed (see showUnreadableMathAsTyped). GUI thread only;
// nothing is locked.
#include "core/record.h"
#include "plot/axes.h"
#include "plot/figure.h"
#include "plot/gridspec.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmora::vlmfig {

// What the model needs of a plot element (the element protocol of the figure's
// element kinds).
class FigureElement {
public:
    virtual ~FigureElement();
    virtual QString name() const = 0;
    virtual void setName(const QString &name) = 0;
    // The element kind ("Line2d", "scatter", "TextNote", ...), one per class.
    virtual QString artisttype() const = 0;
    // Takes the element's drawing off its axes.
    virtual void remove() = 0;
    // The element's current parameter record.
    virtual Record plotparm() const = 0;
    // Applies a record and keeps it; an element whose record cannot be assigned
    // (an axes note) raises TypeError and changes nothing.
    virtual void setPlotparm(const Record &parm) = 0;
    // False for elements whose record is read only (axes notes): a paste passes them over.
    virtual bool acceptsPlotparm() const { return true; }
    // What a paste of a whole figure set-up carries from element to element: the
    // record, or for the reference lines and spans their look (not their place).
    virtual Record setupparm() const { return plotparm(); }
    virtual void setSetupparm(const Record &parm) { setPlotparm(parm); }
};
using ElementPtr = std::shared_ptr<FigureElement>;

// What the model needs of the window that owns it: its canvas widget, resized to
// as many pixels per inch of figure size as the figure has dots.
class FigureSetupOwner {
public:
    virtual ~FigureSetupOwner();
    virtual void resizeCanvas(int width, int height) = 0;
};

// Which parts get_axparm reads. With autoFlags, a twin gives up the face and the axis
// it shares with its partner, and an axes that shares an axis gives up that axis.
struct AxParmParts {
    bool autoFlags = false;
    bool face = true;
    bool xaxis = true;
    bool yaxis = true;
    bool zaxis = false;
};

// A copy of a figure setup for a later paste: the axes in registration order with
// their kinds, records and element kinds and records, the figure record and the grid
// shape. It refers to nothing of the copied window, so closing that window after the
// copy changes nothing of what a paste gives.
struct FigureSetupCopy {
    struct Element {
        QString artisttype;
        Record plotparm;
    };
    struct AxesSetup {
        QString obname;
        QString axtype;
        Value axesparm;   // the stored axes record or null
        std::vector<Element> elements;
    };
    std::vector<AxesSetup> axes;
    Record figureparam;
    std::optional<std::pair<int, int>> grid;   // (rows, columns); none without a grid spec
    int axcount() const { return int(axes.size()); }
};

class FigureSetupRw {
public:
    explicit FigureSetupRw(plot::Figure *fig, FigureSetupOwner *parent = nullptr);

    plot::Figure *fig() const { return fig_; }
    FigureSetupOwner *parent() const { return parent_; }
    // Axes options the engine does not report back: {"frameon": true}.
    const Record &axAdditional() const { return axAdditional_; }
    // The parameter container: figureparam, axesparm, artristparm, initdrawparm.
    const Record &parm() const { return parm_; }
    const Record &figureparam() const;
    // The stored record of an axes, null while none is stored. KeyError for a name
    // that has no entry.
    const Value &axesparm(const QString &axobname) const;

    // --- axes registry
    // Registers ax under obname or, when taken, the next free name (nextname);
    // returns the name used. axtype null gives "default". ValueError for an empty
    // name, for an axes of another figure or one registered already.
    QString addaxs(plot::Axes *ax, const QString &obname, const std::optional<QString> &axtype = std::nullopt,
                   const Value &gsindexing = Value());
    // A twin of a registered axes: "x" shares its x axis (twinx), anything else its
    // y axis (twiny); registered as "<name>_twin<twinaxis>" or the next free name.
    std::pair<bool, QString> add_twinax(const QString &axobname, const QString &twinaxis);
    // The same under a name of the caller's (a figure read back keeps its twins' names).
    std::pair<bool, QString> add_twinax(const QString &axobname, const QString &twinaxis, const QString &obname);
    const std::vector<std::pair<QString, plot::Axes *>> &axs() const { return axs_; }
    plot::Axes *axes(const QString &axobname) const;   // KeyError when not registered
    QString obname(const plot::Axes *ax) const;        // KeyError when not registered
    QString axtype(const plot::Axes *ax) const;
    Value gsindexing(const plot::Axes *ax) const;
    // (partner name, "x" or "y") of a twin.
    std::optional<std::pair<QString, QString>> twinedax(const plot::Axes *ax) const;
    void setGridspec(std::shared_ptr<plot::GridSpec> gs) { gs_ = std::move(gs); }
    std::shared_ptr<plot::GridSpec> gridspecs() const { return gs_; }
    bool isgrid() const;
    // (rows, columns); ValueError while no grid spec is set.
    std::pair<int, int> axgs() const;
    int axcount() const { return int(axs_.size()); }
    // Figure-level text elements by name, held for the owner, which adds and removes them.
    std::vector<std::pair<QString, ElementPtr>> &text() { return text_; }
    // Back to the empty model; the figure keeps what it shows.
    void clear();

    // --- element registry
    QString addartist(plot::Axes *ax, const QString &objname, ElementPtr obj);
    void deleteartist(plot::Axes *ax, const QString &objname);
    // ValueError "Only one ax exists, you could delete this figure directly!" when it
    // would remove the last axes.
    void deleteaxes(const QString &axobname);
    void deleteaxes(plot::Axes *ax);
    ElementPtr getartist(const QString &axobname, const QString &name) const;
    // The elements of the kind of artist, in registration order; none when there is none.
    std::optional<std::vector<ElementPtr>> get_sameartist(const QString &axobname, const FigureElement &artist) const;
    QSet<QString> get_artisttype(const QString &axobname) const;
    QStringList ax_artistlist(const QString &axobname) const;

    // --- axes records
    Record get_axparm(plot::Axes *ax, const AxParmParts &parts = {});
    // Stores parm unchanged when given, else what get_axparm reads.
    void addaxparm(plot::Axes *ax, const std::optional<Record> &parm = std::nullopt, const AxParmParts &parts = {});
    // Stores the axes' present limits in its record (when one is stored).
    void updateaxlim(const QString &axobname);
    void updateallaxlim();
    // The stored record with the axes' present limits, a copy (null while none is
    // stored); the model is not changed.
    Value axesparmWithLimits(const QString &axobname) const;
    // Writes the legend location into the face record of the axes' stored record;
    // false (nothing written) when no record with a face record is stored.
    bool updatelegendloc(const QString &axobname, const Value &loc);
    // Applies the non-null parts of axesparm that differ from oldparm (all of them
    // when oldparm is null), all or nothing. Stores nothing.
    void setaxparm(plot::Axes *ax, const Record &axesparm, const Value &oldparm = Value());
    // Applies newparm to the axes and stores it as its record.
    void axsetter(const Record &newparm, const QString &axobname);

    // --- face and axis records
    Record get_axfaceparm(plot::Axes *ax) const;
    void setaxfaceparm(plot::Axes *ax, const Record &faceparm);
    Record get_xaxisparm(plot::Axes *ax) const;
    Record get_yaxisparm(plot::Axes *ax) const;
    // The z record of 3-D axes (TypeError for others): 31 keys, with no tick-label
    // prefix or suffix; "zticks" ahead of them for fixed ticks, as x and y have.
    Record get_zaxisparm(plot::Axes *ax) const;
    void setxaxisparm(plot::Axes *ax, const Record &xaxisparm);
    void setyaxisparm(plot::Axes *ax, const Record &yaxisparm);
    void setzaxisparm(plot::Axes *ax, const Record &zaxisparm);

    // --- tick tables: the locator and formatter class names the records use
    static QStringList vlmlocator();
    static QStringList vlmformatter();

    // --- figure record
    // The figure record read from the figure, stored as the model's.
    Record getfigureparm(bool grids = false);
    // The same, read without storing it.
    Record readFigureParam() const;
    Record subplotsparm() const;
    void setSubplotsparm(const Record &layout);
    void setFigureParam(const Record &newFigureParam);

    // --- paste
    // A copy of this model's setup for a later paste (what the copy action keeps).
    FigureSetupCopy copysetup() const;
    void pasteallparm(const FigureSetupCopy &source);
    void pasteallparm(const FigureSetupRw &source) { pasteallparm(source.copysetup()); }
    void pastecanvasparm(const FigureSetupCopy &source);
    void pastecanvasparm(const FigureSetupRw &source) { pastecanvasparm(source.copysetup()); }
    // Compares the grid shapes and changes nothing.
    void pasteallaxesparm(const FigureSetupCopy &source) const;

private:
    // The tick keys of the records of the axes sharing an axis with ax, set to those
    // of the axis part newparm applied.
    void shareTickRecords(plot::Axes *ax, const Record &newparm);
    struct AxesEntry {
        QString obname;
        plot::Axes *ax = nullptr;
        QString axtype;
        Value gsindexing;
        std::optional<std::pair<QString, QString>> twinedax;
        std::vector<std::pair<QString, ElementPtr>> elements;
        // The names of elements, for the free-name search: a scan of the list made a
        // labelled scatter of 10^5 groups take minutes, each new group comparing its
        // name with every group before it.
        QSet<QString> names;
    };
    AxesEntry &entry(const QString &axobname);
    const AxesEntry &entry(const QString &axobname) const;
    AxesEntry &entryOf(const plot::Axes *ax);
    const AxesEntry &entryOf(const plot::Axes *ax) const;
    bool hasName(const QString &axobname) const;
    Record &axesparmRecord() { return parm_[QStringLiteral("axesparm")].record(); }
    void drawIdle();
    void resizeCanvas(double widthInches, double heightInches);
    void checkFigureParam(const Record &r) const;
    void applyFigureParam(const Record &r);
    void checkAxesRecord(const Record &axesparm) const;
    void rebuildAxsView();

    plot::Figure *fig_;
    Record axAdditional_;
    Record parm_;
    FigureSetupOwner *parent_;
    std::shared_ptr<plot::GridSpec> gs_;
    std::vector<AxesEntry> entries_;
    std::vector<std::pair<QString, plot::Axes *>> axs_;   // view of entries_, registration order
    std::vector<std::pair<QString, ElementPtr>> text_;
};

// Axes texts whose math the parser cannot read ("$x^$", an open brace "$\frac{$") are
// shown as typed, and as math again once they parse: the titles, the axis labels
// (3-D axes' z label too), the tick labels of formatters that write texts (fixed,
// category, format and function formatters), the offset texts, the legend texts and
// titles, and the figure's super texts and legends. The engine refuses such math at
// every layout and draw, so a column name or a stored record holding it made the
// whole figure stop drawing and its file fail to open; each text turned is logged
// once. The tick labels are those of the present view: the window runs this before
// every draw, the writers before they lay the figure out.
void showUnreadableMathAsTyped(plot::Axes *ax);
void showUnreadableMathAsTyped(plot::Figure &fig);

} // namespace velmora::vlmfig
