#pragma once
// The statistical figure window (velmora.apps.visualization.snsfig.figbase.statfigurecore):
// the document window of every statistical figure. A builder (a subclass: the
// distribution, pair, joint, violin and regression figures) has the statistics layer
// (plot::sns) draw a whole figure and hands it to the window (buildui), which shows it
// on a canvas in a scroll area under the navigation toolbar, with the figure menu on a
// right click. There is no element tree and no element editing: what the window keeps
// of a figure is its data and the options it was drawn with, and a figure file draws
// the figure again from them.
//
// - Parameters. At construction the window takes the settings' plotting style
//   ("matplotlib"/pltstyle), the settings' rc file over it (a failing file is printed
//   and skipped) and the font embedding over both (pdf/ps fonttype 42, svg fonttype
//   "none", so an SVG copy keeps its texts as text); every figure of the window is
//   made with these parameters. A single-axes builder's figure comes from createfig
//   (the settings' size in centimetres and resolution); a figure-level builder's is
//   laid out by the statistics layer. The keyword `pltstyle` given to the window is
//   not used.
// - Builder contract. _plot(data) draws once per window: it keeps the data, asks its
//   settings dialog for the options while `drawparm` is null ("Cancel plot" when the
//   user cancels), draws, calls buildui, lays the figure out tightly and records
//   "figureparam" and "initdrawparm" in the setup store (addparm).
// - Menus. The figure menu (right click on the canvas, neither pan nor zoom on):
//   Copy To Ai (the figure as SVG text), Copy as Bitmap (a 600-dpi image), refreash,
//   export fig. The toolbar: Home, Back, Forward, Pan, Zoom, Subplots, Figure Save,
//   autoscale. Every action is in `actioncontainer` by name, texts in the "Fig2DCore"
//   context, translated when the window is built.
// - Closing asks "Delete the current figure!" unless `closewithoutconfirm`; an
//   accepted close emits closeSignal once and the window deletes itself.
// - Files. getsavefigIO writes a figure group: the attributes "figtype", "figbackend"
//   "sns", "figobjtype" "2D", "figurecatalog" (the item record) and "plotparm" (the
//   setup store's record), and the sheet drawn as the frames "data" (columns named by
//   the long names) and "htinfo". loadfig rebuilds the sheet, takes the options from
//   "initdrawparm", draws again without a dialog and applies the stored figure record.
//
// GUI thread only; a long drawing runs its statistics on a worker (drawOffThread).
#include "velmora/apps/visualization/figureeditwidget/ui/artistui/canvasfoundation.h"
#include "velmora/apps/visualization/snsfig/figbase/figuresetuprw.h"
#include "velmora/apps/visualization/vlmfig/base/figuredocument.h"
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"
#include "velmora/utils/vlmbase/vlmarray.h"

#include "core/record.h"
#include "plot/rcparams.h"

#include <QHash>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QScrollArea;

namespace velmora::plot {
class Figure;
class FigureCanvas;
struct CanvasEvent;
} // namespace velmora::plot

namespace velmora::figureeditwidget {
class FigToolbar;
} // namespace velmora::figureeditwidget

namespace velmora::snsfig {

// The message of a drawing whose settings dialog the user cancelled.
QString cancelPlotText();

class Fig2DCoreSNS : public vlmfig::FigureDocument, public vlmfig::FigureSetupOwner, protected Ui_BaseForm {
    Q_OBJECT
public:
    static constexpr const char *figobjtype = "2D";
    static constexpr const char *figbackend = "sns";

    // figkwargs: the keywords the window is made with ("fig", "pltstyle", ...); none is
    // used.
    explicit Fig2DCoreSNS(const Record &figkwargs = {});
    ~Fig2DCoreSNS() override;

    QString figversion;   // the program version, as a figure file records it
    Value style;          // the settings' plotting style: a name, or a list of names
    QString skinstyle;    // the theme's icon style
    QHash<QString, QAction *> actioncontainer;

    // One menu or toolbar entry: object name, text (context "Fig2DCore"), where it
    // goes (the figure menu or the toolbar), toggle, the operation it calls, its icon
    // name and its shortcut (none has one).
    struct ActionEntry {
        QString name;
        QString text;
        bool checkable = false;
        QString slot;
        QString icon;
        QString shortcut;
    };
    std::vector<ActionEntry> actions, toolbaractions;

    // Made by buildui; null before.
    plot::Figure *fig() const { return fig_.get(); }
    plot::FigureCanvas *canvas = nullptr;
    QMenu *figmenu = nullptr;
    figureeditwidget::FigToolbar *toolbar = nullptr;
    QScrollArea *qsa = nullptr;
    FigureSetupRw *setupio() const { return setupio_.get(); }

    // The options the figure is drawn with; null until chosen (or read from a file).
    Value drawparm;

    // ---- the item the window shows (entries of info; null when absent)
    Value rootitem() const { return info.value(QStringLiteral("rootitem")); }
    Value childitem() const { return info.value(QStringLiteral("childitem")); }
    Value itemname() const { return info.value(QStringLiteral("itemname")); }
    // Only info changes; the window keeps its title.
    void setItemname(const QString &name) { info.insert(QStringLiteral("itemname"), name); }

    // ---- DocumentWindow
    VlmFigureIO *figureWriter() override { return this; }

    // ---- VlmFigureIO
    void getsavefigIO(h5::File &hf, const h5::Group &figgroup) override;
    QByteArray savefigbytes() override;
    void savefig(const QString &path, double dpi, bool transparent) override;
    // The single-figure file; an empty name asks for one.
    void exportvlmfig(const QString &fname) override;
    // The path written, empty when the dialog was cancelled.
    QString exportvlmfigAs(const QString &fname);
    QStringList loadfig(const h5::File &hf, const h5::Group &figgroup) override;

    // ---- FigureSetupOwner
    void resizeCanvas(int width, int height) override;

    // ---- builder contract
    virtual void _plot(const vlmfig::BuilderData &data) = 0;

    // ---- parameters and canvas
    // A new figure of the settings' size (figwidth x figheight cm, figdpi dots per
    // inch), without automatic tight layout; ValueError for a size that is not a
    // number or a resolution that is not a whole number.
    std::unique_ptr<plot::Figure> createfig() const;
    // A new figure with the window's parameters, for the statistics layer to lay out.
    std::unique_ptr<plot::Figure> newfigure() const;
    const plot::RcParams &rcparams() const { return rc_; }
    // parm[obj] = value in the setup store; TypeError before buildui.
    void addparm(const QString &obj, const Value &parm);
    void defautrcparm();
    // The refresh entry: the figure stays as it is.
    void reset();
    // Puts the drawn figure on the canvas with the figure menu, the toolbar, the
    // scroll area and the setup store; once per window.
    void buildui(std::unique_ptr<plot::Figure> fig);
    // The builders' last steps: buildui, a tight layout, a deferred redraw, then
    // "figureparam" and "initdrawparm" recorded.
    // layoutRight: the right edge (figure fraction) the tight layout keeps to, so that
    // a legend the grid placed beside its axes stays clear of them.
    // laidOut: layoutdrawn was run on the figure already (on the drawing's worker).
    void showdrawn(std::unique_ptr<plot::Figure> fig, std::optional<double> layoutRight = std::nullopt, bool laidOut = false);
    // What showdrawn does to the figure before it is shown: the refusal of a figure too
    // large to draw and the tight layout; any thread, for a figure on no canvas yet (the
    // layout of thousands of tick labels or legend entries takes seconds).
    void layoutdrawn(plot::Figure &fig, std::optional<double> layoutRight) const;
    // Refuses in words a figure of widthInches x heightInches at dpi that reaches 65536
    // pixels a side, which cannot be drawn (layoutdrawn's refusal, for a builder that
    // knows its grid's size before it draws the facets).
    static void refuseOversize(double widthInches, double heightInches, double dpi);
    // Sheets of this many rows and more are drawn off the GUI thread.
    static constexpr qint64 kDrawingDialogRows = 5000;
    // So are grids of this many axes and more (a pair grid of 20 x 20 columns), whatever
    // their rows: the axes of a grid of 80 x 80 took seconds to make and lay out.
    static constexpr qint64 kDrawingDialogAxes = 400;
    // Runs work, a builder's drawing of its figure (the table, the statistics, the
    // artists of a figure no canvas shows yet; nothing of a widget), inline for fewer
    // than kDrawingDialogRows rows, else on a worker thread while the window waits
    // under a progress dialog "Drawing the figure..." with Cancel (shown once the
    // drawing takes longer than a moment). A Cancel stops the statistics at their next
    // block and throws vlmfig::Cancelled; an error of the work is rethrown here.
    // A figure drawn again from its file (loadfig) has no Cancel: a project opened
    // without it would lose the figure at its next save.
    // axes: how many axes the drawing makes, where a builder knows it beforehand.
    void drawOffThread(qint64 rows, const std::function<void()> &work, qint64 axes = 1);
    // Runs work on a worker thread under a modal progress dialog showing label, with
    // Cancel when cancellable (Cancel or Escape set the engine's stop flag of the
    // worker, plot::stats::InterruptScope, and wait for it); false when cancelled, an
    // error of the work rethrown.
    bool runOffThread(const QString &label, bool cancellable, const std::function<void()> &work);
    void connectsignal();
    void addfigction();
    void addtoolbaraction();
    void onclick(const plot::CanvasEvent &e);
    void figcustomMenu();
    void copytoAi();
    // The 600-dpi rendering, off the GUI thread for a sheet of kDrawingDialogRows rows
    // or more (a pair grid of 10^6 rows takes seconds); a Cancel leaves the clipboard
    // as it was.
    void copyasbitmap();
    void autoscale();

protected:
    void closeEvent(QCloseEvent *e) override;
    // The builder's part of the constructor: icon, tag and empty info and options.
    void settag(const QString &figtype, const QString &figlabel);
    // The sheet a figure file keeps of the data drawn; loadfig hands it back to _plot.
    virtual const VlmArray &storedsheet() const = 0;

private:
    void addentry(const ActionEntry &entry, bool onToolbar);
    std::function<void()> windowSlot(const QString &name);
    std::function<void()> toolbarSlot(const QString &name);
    void releaseFigure();

    plot::RcParams rc_;
    bool drawingCancellable_ = true;
    std::vector<std::unique_ptr<QAction>> toolbarActions_;
    std::unique_ptr<plot::Figure> fig_;
    std::unique_ptr<FigureSetupRw> setupio_;
};

} // namespace velmora::snsfig
