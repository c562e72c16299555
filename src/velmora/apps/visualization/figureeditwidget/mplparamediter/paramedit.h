#pragma once
// The figure options dialog (velmora.apps.visualization.figureeditwidget.
// mplparamediter.paramedit): a tree of the figure's canvas, its axes and, under each
// axes, its elements, with one editor page per node (the canvas fields, an axes editor
// per axes, the element-kind table's editor per element). Selecting a node shows its
// page; OK and Apply read every page back into one figure parameter dictionary
// {"figureparam", "axesparm", "artristparm", ...} and emit it (parmSignal(dictionary,
// OK?)); Cancel emits nothing. "Apply to all" of an axes editor copies its parts into
// every other axes editor, that of an element editor into the editors of the other
// elements of the same kind; the figure sees them at the next OK or Apply.
//
// Made over a figure window, the dialog reads the window's parameters when it is
// rebuilt, hands what it reads back to the window at OK and Apply (a dictionary the
// figure refuses changes nothing, is said, and the dialog stays open), and Cancel puts
// back what the figure showed when the dialog was opened, Applies included.
//
// Elements whose kind has no editor get neither a node nor a page, nor do those whose
// record their editor cannot show (said in a warning once the dialog shows). Return, Enter and
// Escape do nothing in the dialog, so a key never closes it by accident; the pages'
// lists and number boxes take the mouse wheel only while they have the focus
// (guardWheel), so scrolling a page changes none of them. GUI thread only.
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/editorcontrols.h"
#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"

#include "core/record.h"

#include "ui_parameditDialog.h"

#include <optional>
#include <vector>

class QScrollArea;

namespace velmora::figureeditwidget {

class AxesEdit;
class ArtistEditor;
class ColorLayout;

class FigureParamEditer : public vlmfig::FigureOptionsDialog, public Ui_paramedit {
    Q_OBJECT
public:
    // Over a parameter dictionary alone: OK and Apply only emit.
    explicit FigureParamEditer(QWidget *parent = nullptr, const Record &parm = Record(), bool isgrid = false);
    // Over a figure window (also its parent), whose parameters it reads and applies.
    explicit FigureParamEditer(vlmfig::Fig2DCore *window);

    // Reads the window's parameters again (a dialog over a window).
    void rebuild() override;
    // Shows a new dictionary: the tree is built again; pages are added for new axes and
    // elements and dropped for those it no longer holds; the pages whose record changed
    // are filled again (all of them after a Cancel), the others keep what was typed.
    void rebuild(const Record &parm);
    void updateaxesparm();

    // Shows the page of the tree's current node.
    void updateItemView();
    void writcanvassetting(const Record &figsetting);
    // ValueError for a ratio cell that holds no number.
    Record readfigsetting() const;
    Record readaxesconfig() const;
    Record readartristparm() const;
    Record readallparm() const;
    void applyallaxsetting(const QString &obname, const Record &axparm);
    void applyallartrist(const QString &obname, const Record &artristparm);

    void accept() override;
    void apply();
    void reject() override;
    bool eventFilter(QObject *obj, QEvent *event) override;

    template <class T>
    struct Page {
        QString name;
        T *editor;
    };
    Record parm;
    bool isgrid = false;
    ColorLayout *figfc = nullptr;
    std::vector<Page<AxesEdit>> axEditer;
    std::vector<Page<ArtistEditor>> artristEditer;
    std::vector<Page<QScrollArea>> artristqsa;
    Record treedict;

    AxesEdit *axesEditor(const QString &name) const;
    ArtistEditor *artistEditor(const QString &name) const;

signals:
    void parmSignal(const velmora::Record &parm, bool flag);

protected:
    // An open dialog follows a switch of the interface language: its form, the tree's
    // root and the page caption anew (the pages' editors follow by themselves), every
    // edit kept.
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void construct();
    void buildui();
    void buildtreemodel();
    void buildartrist();
    void buildaxes();
    void dropGone();
    void refreshArtists();
    // Leaves the element out (no node, no page) and keeps why for sayUnshown.
    void leaveOut(const QString &key, const std::exception &e);
    void sayUnshown();
    void writeRatios(QTableWidget *table, QLabel *caption, const Value &ratios);
    // Reads the pages, applies (over a window) and emits; false when refused.
    bool handOver(bool ok);

    vlmfig::Fig2DCore *window_ = nullptr;
    std::optional<Record> opened_;   // what the figure showed when the dialog was opened
    bool applied_ = false;           // an Apply reached the figure since
    bool refill_ = false;            // the pages hold edits that were cancelled
    Record canvasShown_;
    HeldNumbers canvasNumbers_;   // the size and margins as the figure holds them
    QStringList unshown_;   // elements left out since the dialog last showed, and why
};

// Makes the figure windows open this dialog as their figure options (at start-up).
void registerFigureOptions();

} // namespace velmora::figureeditwidget
