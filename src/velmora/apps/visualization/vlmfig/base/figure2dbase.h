#pragma once
// The figure window (velmora.apps.visualization.vlmfig.base.figure2dbase): one figure
// of the engine on its canvas, with the figure toolbar above it, the element tree
// beside it and the figure setup model that registers its axes and elements. Every
// plot builder is a Fig2DCore that lays out axes and registers elements; from then on
// the window serves the user:
// - the tree follows the registry; a twin axes, a text, an annotation, an infinite
//   line or a span is added from the menus; texts, notes, lines and spans are dragged
//   on the canvas; a double-click on a text edits it in place;
// - an element dragged in the tree onto an axes (of this or another figure window) is
//   copied there; the element clipboard holds a copy, never the source element;
// - the figure goes to the system clipboard as SVG text and as a 600-dpi image; the
//   whole setup is copied into the figure clipboard as a copy of its records, so a
//   paste works after the copied window closed;
// - it writes itself as a figure group of a figure store (getsavefigIO) and is
//   rebuilt from one (loadfig): docs/figurewindow.md gives the format.
//
// Redraws are deferred (the canvas' draw_idle). GUI thread only.
#include "velmora/apps/visualization/vlmfig/base/artistobj.h"
#include "velmora/apps/visualization/vlmfig/base/figuresetuprw.h"
#include "velmora/apps/visualization/vlmfig/base/figwidget.h"
#include "velmora/utils/vlmbase/documentwindow.h"
#include "velmora/utils/vlmbase/vlmpersistence.h"

#include "core/record.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QMenu;
class QMimeData;

namespace velmora::plot {
class Figure;
class FigureCanvas;
class Legend;
struct CanvasEvent;
} // namespace velmora::plot

namespace velmora::figureeditwidget {
class FigToolbar;
class CanvasParmSetter;
class AxesParmSetter;
class FigureStore;
} // namespace velmora::figureeditwidget

namespace velmora::vlmfig {

// Group names of a figure store: a name with "/" (or "%", or a name "" or ".") is
// written with those characters percent-encoded, so every name is one group and
// reads back as it was.
QString encodeNodeName(const QString &name);
QString decodeNodeName(const QString &node);

// A source of numbered names: item immediately followed by 1, 2, 3, ... (vline1,
// vline2, ...). Each source counts by itself, is never reset and never gives a number
// twice, even when the element that bore it is gone.
class ItemNameSource {
public:
    explicit ItemNameSource(QString item = QStringLiteral("vline")) : item_(std::move(item)) {}
    QString next() { return item_ + QString::number(counter_++); }

private:
    QString item_;
    qint64 counter_ = 1;
};
ItemNameSource geneItemname(const QString &item = QStringLiteral("vline"));

// Walks nested lists depth first and hands out their leaves one at a time, in order:
// a list or an array is walked in place, a record gives its keys, a text or any other
// value is a leaf. The outermost value is always walked, a text character by
// character; one that cannot be walked (a number, a truth value, None) is a
// TypeError. yield returns false to stop the walk early.
void flatten(const Value &items, const std::function<bool(const Value &)> &yield);

// The figure options dialog of a window: the canvas, every axes and every element of
// the figure with one editor page each. The layer that holds the element editors
// makes it (Fig2DCore::setFigureOptionsMaker).
class FigureOptionsDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    // Shows the figure's parameters as they are now.
    virtual void rebuild() = 0;
};

class Fig2DCore : public FigWidget, public FigureSetupOwner {
    Q_OBJECT
public:
    static constexpr const char *figbackend = "mpl";
    static constexpr const char *figobjtype = "2D";

    explicit Fig2DCore(QWidget *parent = nullptr);
    ~Fig2DCore() override;

    // The version of the program that made the window; the figure file's "version".
    const QString figversion;
    // Makes the figure of figsize inches (style, rc file and resolution from the
    // "matplotlib" settings), its canvas, tool bar, canvas menu and setup model, and
    // connects the canvas events to the handlers.
    void creatfig(std::pair<double, double> figsize);
    // Fonts embedded as TrueType in PDF and PostScript ("pdf.fonttype" and
    // "ps.fonttype" 42), texts as texts in SVG ("svg.fonttype" "none").
    void defautrcparm();
    // Empties the figure, the setup model and the tree.
    void clear();

    // ---- members the builders and the main window use
    plot::Figure *fig() const { return fig_.get(); }
    plot::FigureCanvas *canvas() const { return canvas_; }
    figureeditwidget::FigToolbar *toolbar() const { return toolbar_; }
    FigureSetupRw &setupio() { return *setupio_; }
    const FigureSetupRw &setupio() const { return *setupio_; }
    QHash<QString, QAction *> actioncontainer;
    QMenu *figmenu = nullptr;
    QMenu *treemenu = nullptr;

    // ---- DocumentWindow
    VlmFigureIO *figureWriter() override { return this; }

    // ---- VlmFigureIO
    void getsavefigIO(h5::File &hf, const h5::Group &figgroup) override;
    QByteArray savefigbytes() override;
    void savefig(const QString &path, double dpi, bool transparent) override;
    // Writes the single-figure file; an empty name asks for one.
    void exportvlmfig(const QString &fname) override;
    // The path written, or empty when the dialog was cancelled.
    QString exportvlmfigAs(const QString &fname = QString());

    // ---- FigureSetupOwner
    void resizeCanvas(int width, int height) override;

    // ---- the window's icon
    // The icon style of the theme ("blue", "white", ...), followed on a theme switch.
    QString skinstyle;
    // The window icon from an icon resource (":/<style>/<name>_<style>.svg"), drawn in
    // the theme's icon style, now and after every switch of the theme (the document
    // area's sub-window too), so that it never stands dark on a dark title bar.
    void setIconPath(const QString &path);

    // ---- axes grid and registry
    // A grid of rows x cols cells, stored in the setup model.
    std::shared_ptr<plot::GridSpec> setgrid(int rows, int cols);
    // An axes over rows r0..r1-1 and columns c0..c1-1 of the grid, registered.
    plot::Axes *addsubplot(const QString &obname, int r0, int r1, int c0, int c1,
                           const QString &axtype = QStringLiteral("default"));
    // Registers an axes and rebuilds the tree; the name used.
    QString addaxs(plot::Axes *ax, const QString &obname, const std::optional<QString> &axtype = std::nullopt,
                   const Value &gsindexing = Value());
    // A twin of the selected axes ("x" or "y"); the name of the twin, none when no
    // axes is selected.
    std::optional<QString> addtwinax(const QString &twinaxis);
    QString addartist(plot::Axes *ax, const VlmArtistPtr &artist);
    void deleteartist(const QString &axobname, const QString &name);
    void deleteaxes(const QString &axobname);
    // Delete what the tree selects: the element; the axes, after asking.
    void deleteSelectedElement();
    void deleteSelectedAxes();
    void treeupdate();
    VlmArtistPtr element(const QString &axobname, const QString &name) const;
    // Makes the entries of every legend that lists the labelled artists of its axes
    // again from what the axes holds now: the data elements' labels, colours and
    // widths as they are, overlays (texts, notes, reference lines and spans) left out.
    // Runs after every change (each redraw request) and before every draw, export and
    // copy, so a legend never shows an element as it was; a reopened figure lists by
    // the same rule what it listed when it was saved.
    void syncLegends() const;
    // The data every element that offers it hands to curve fitting, keyed
    // "<axes name>_<element name>".
    std::map<QString, std::vector<FitColumn>> getfittingdata() const;

    // ---- figure texts, notes, lines, spans (record from the dialog; none asks)
    // A figure text ("text" model) or an axes note ("annotation") at the figure-fraction
    // point. A note, a reference line or a span goes to the axes named, else to the axes
    // under the pointer at its last move over the canvas; with none, nothing is added
    // (the name returned is empty).
    QString addtext(const Record &textparm, const std::optional<QString> &axobname = std::nullopt);
    QString addinfline(const Record &lineparm, const std::optional<QString> &axobname = std::nullopt);
    QString addinfspan(const Record &spanparm, const std::optional<QString> &axobname = std::nullopt);
    VlmArtistPtr figuretext(const QString &name) const;

    // ---- element drag between axes and windows
    // The element the selection names goes into the element clipboard, as a copy.
    void copyartist(const TreeSelection &source);
    // The element clipboard's element is drawn on the axes the selection names.
    void pasteartist(const TreeSelection &target);

    // ---- clipboards
    QMimeData *figureMimeData() const;   // SVG text and the 600-dpi image
    void copyfigure() const;     // both forms
    void copytoAi() const;       // the SVG text
    void copyasbitmap() const;   // the 600-dpi image
    void copysetup() const;
    // Pastes the figure clipboard's setup; false (after saying so) when there is none
    // or the axes do not pair.
    bool pastesetup();

    // ---- reading
    // Rebuilds the figure from figgroup into this window, which holds no axes. Raises
    // on a group that cannot be read. Elements of kinds that are not known, or that
    // fail to read, are left out: their messages come back. An element whose stored
    // record the drawing refuses is kept, drawn from what can be drawn of it
    // (loadrefusals()). An overlay group (attributes only: a note, a reference line or
    // span) and a figure text that hold nothing at all to draw from are not drawn but
    // kept as read, and written again into the figure file with the figure.
    QStringList loadfig(const h5::File &hf, const h5::Group &figgroup) override;
    QStringList loadrefusals() const override { return loadrefusals_; }

    // ---- settings
    // The canvas setter over the figure record, shown; OK and Apply apply its record.
    figureeditwidget::CanvasParmSetter *opencanvassetter();
    QPointer<figureeditwidget::CanvasParmSetter> canvasditer;
    // The axes setter over the axes' record (read from the axes when none is stored,
    // its limits brought up to date), shown; OK and Apply hand its record to the setup
    // model, and a record the model refuses is said and changes nothing.
    figureeditwidget::AxesParmSetter *openaxessetter(const QString &axobname);
    // What an axes editor's parts ask that no axis can take, in words, or empty: fixed
    // ticks for an axis without tick positions, a tick count of 0 where one is needed,
    // a symmetrical-log linear range of 0 or a log base of 1, a percent of 0.
    static QString axesPartsRefusal(const Record &parts);
    // The canvas record's margins in words when their edges cross, or empty.
    static QString canvasRefusal(const Record &figureparam);
    QPointer<figureeditwidget::AxesParmSetter> axediter;

    // ---- figure options
    using FigureOptionsMaker = std::function<FigureOptionsDialog *(Fig2DCore *)>;
    // Set once at start-up by the layer that makes the dialog.
    static void setFigureOptionsMaker(FigureOptionsMaker maker);
    // "Plot Setup": the figure options dialog, made on first use and kept for the life
    // of the window, rebuilt from the figure and shown each time ("Figure Options").
    // Without a maker (a program without the element editors) the canvas setter.
    void openParmSetDialog();
    // Makes a new figure options dialog, not shown.
    void buildsetup();
    QPointer<FigureOptionsDialog> parmsetdialog;
    // The figure's parameters as the options dialog edits them, every part brought up
    // to date: "figureparam" (read from the figure when none is stored), "axesparm"
    // (the current limits; read from an axes that has none), "artristparm": one record
    // {artristtype, axname, parm, artistname} per element that holds a record, under
    // its name, or "<axes name>/<name>" when another axes has an element of that name.
    Record figureoptions();
    // Applies what the options dialog hands back: the canvas record, each axes record
    // and each element record that differ from the figure's. All or nothing: a part
    // the figure refuses puts back the parts applied before it and raises.
    void applyfigureoptions(const Record &parm);

    // ---- figure save and export dialogs
    // The save dialog (the toolbar's save button): name, folder, resolution, image
    // format; OK writes the image. Kept by the window between showings.
    figureeditwidget::FigureStore *opensavedialog();
    // Writes the image the save dialog's record names; the path written. Raises on an
    // empty name, a name with a folder in it or a folder that is not there.
    QString savefigure(const Record &saveparm);
    // "export fig": the export dialog, then the figure in the chosen folder, named after
    // the window or the name given, as an image or a figure file; the path written,
    // empty when cancelled.
    QString exportfigure();
    QString exportfigure(const Record &saveparm);
    // The window title as the name of a file in one folder.
    static QString safeFileName(const QString &title);

    // ---- canvas editing state
    VlmArtistPtr dragged() const { return dragged_; }
    std::optional<QString> current_axobname;
    // The names of the window's reference lines and spans: infline1, infline2, ...
    // and infspan1, ...; a name already taken on the axes is passed over.
    ItemNameSource nextline{QStringLiteral("infline")};
    ItemNameSource nextspan{QStringLiteral("infspan")};

protected:
    void closeEvent(QCloseEvent *e) override;
    // A switch of the language retranslates the menus, the tool bar and the tree; a
    // switch of the theme redraws the window icon in its icon style.
    void changeEvent(QEvent *event) override;

private:
    QStringList loadrefusals_;
    // What loadfig kept without drawing it, written again by getsavefigIO: per axes the
    // overlay groups (node name, "artisttype", "artistinfo"), and the figure texts that
    // are no record.
    struct UnreadGroup {
        QString node;
        QString kind;
        Value info;
    };
    std::vector<std::pair<QString, std::vector<UnreadGroup>>> unreadgroups_;
    Record unreadtexts_;
    // Axes records the axes refused on reading, by axes name.
    Record unreadaxesparm_;
    // The figure record the figure refused on reading, until it gets one.
    Record unreadfigureparam_;
    // The actions of the canvas menu, of the toolbar (the navigation, subplot, setup,
    // save and autoscale buttons) and of the tree menu, each in the order of its list;
    // every one is a VLMAction in actioncontainer under its object name.
    void addfigction();
    void addtoolbaraction();
    void addtreeaction();
    void addaction(const char *obname, const char *text, QWidget *where, bool checkable, std::function<void()> slot,
                   const char *ico, bool parented);
    void retranslate();
    // Each action with the source text of its text and tooltip (context "Fig2DCore").
    std::vector<std::pair<QAction *, const char *>> actionTexts_;
    void applyIcon();
    // The actions' icons in the theme's icon style.
    void applyActionIcons();
    std::vector<std::pair<QAction *, QString>> actionIcons_;
    // The toolbar's actions have no parent: the window holds them for its life.
    std::vector<std::unique_ptr<QAction>> toolbarActions_;
    QString iconName_;   // the name of the window icon, none set yet when empty
    void figtreecustomMenu();
    // The canvas menu at the pointer, unless the toolbar's Pan or Zoom is on: then a
    // right-button press belongs to the navigation.
    void figcustomMenu();
    // A left press picks a legend or an overlay (texts, notes, reference lines and
    // spans), never a data element.
    void on_pick_event(const plot::CanvasEvent &e);
    void onclick(const plot::CanvasEvent &e);
    void on_move_event(const plot::CanvasEvent &e);
    void on_release_event(const plot::CanvasEvent &e);
    // Records the place of the legend dragged last in its axes' face record.
    void updatelegend();
    void on_key_event(const plot::CanvasEvent &e);
    void on_item_double_clicked();
    // The element (axes or figure text) that drew a, with its axes name ("" for a figure text).
    std::optional<std::pair<QString, VlmArtistPtr>> elementOf(const plot::Artist *a) const;
    void edittext(const VlmArtistPtr &text);
    // Whether the window still holds the element (a figure text or an element of an axes).
    bool holds(const VlmArtistPtr &el) const;
    plot::Axes *targetAxes(const std::optional<QString> &axobname) const;
    QString nextname(const QString &stem, const QStringList &taken) const;
    void warn(const QString &title, const QString &text);
    // Whether target may be written: yes when no file is there, else the user's answer.
    bool mayReplace(const QString &target, const QString &title);
    // The file "export fig" writes for its record.
    QString exportTarget(const Record &saveparm) const;
    void refresh();
    void resetview();
    QPointer<figureeditwidget::FigureStore> savedialog_;
    QString proposedName_;   // the file name the save dialog was last given from the title

    std::unique_ptr<plot::Figure> fig_;
    plot::FigureCanvas *canvas_ = nullptr;
    figureeditwidget::FigToolbar *toolbar_ = nullptr;
    std::unique_ptr<FigureSetupRw> setupio_;
    VlmArtistPtr dragged_;
    plot::Legend *draggedLegend_ = nullptr;
    Value draggedLegendLoc_;   // where the legend picked lay
    bool dragMoved_ = false;   // the overlay picked followed the pointer
    // The limits of every axes, as pan and zoom change them; those at the press of a
    // navigation, for its release to compare.
    std::vector<std::array<double, 4>> viewLimits() const;
    std::optional<std::vector<std::array<double, 4>>> navBefore_;
    // A step of the view history (home, back, forward): the project learns of it when
    // it changed the limits.
    void navigate(const std::function<void()> &step);
    std::weak_ptr<VlmArtist> picked_;   // the element picked last, for the Delete key
    QPointer<QWidget> textbox_;
};

} // namespace velmora::vlmfig
