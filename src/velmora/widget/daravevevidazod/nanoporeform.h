#pragma once
// The window shell of the nanopore toolbox (velmora.widget.daravevevidazod.nanoporeform):
// DaraveveVidaZodUi, a top-level main window on the form Ui_nanoporeMain
// (nanoporeshell.ui, texts under the context "nanoporeMain"), which the toolbox window
// DaraveveVidaZod derives from.
//
// - The constructor applies the theme (style sheet, icon style), titles the window
//   "Daraveve Vidazod ID:<window id>", makes it 1024 x 768, non-modal and deleted on
//   close, puts in the status bar with its hidden progress bar, sets up the signal list
//   and the result table with their context menus, and adds the plot `pw`.
// - The toolbox's 24 actions come from one table (toolboxActionTable), each bound by
//   name to an operation of the window (operation(name)); the concrete window calls
//   createtoolbaraction() at the start of its own constructor, so the names bind to its
//   operations. A name the window offers no operation for yet leaves its action disabled.
// - The plot overlays: region selector, cursors, crosshair and signal marks; the view
//   ranges; the edit/view mode button; the batch progress; Escape is swallowed; closing
//   emits closesignal with the window id.
//
// Message boxes and file dialogs go through ToolboxDialogs, which tests replace. GUI
// thread only.
#include "core/record.h"
#include "velmora/widget/basewidget/panelbars.h"
#include "velmora/widget/daravevevidazod/nanoporeplot.h"
#include "ui_nanoporeshell.h"

#include <QHash>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velmora {

class VlmTbModel;

namespace nanoporeform {
// The toolbox's menu: a menu in a 10-point font.
class VLMMenu : public QMenu {
    Q_OBJECT
public:
    explicit VLMMenu(QWidget *parent = nullptr);
};
} // namespace nanoporeform

// One row of the toolbox's action table.
struct ToolboxAction {
    const char *obname;      // object name and key in actioncontainer
    const char *text;        // text and tool tip, translated in the context "DaraveveVidaZodUi"
    bool exportMenu;         // an entry of the Export menu
    bool checkable;
    const char *operation;   // the window operation its trigger runs
    const char *ico;         // icon name, or null
    const char *shortcut;    // key sequence, or null
};
// The 24 actions in build order.
const std::vector<ToolboxAction> &toolboxActionTable();
// The actions of the three tool bars, in order (the Export menu's action is "menuExport").
const QStringList &maintoolBarActions();
const QStringList &autosignalToolBarActions();
const QStringList &analysisToolBarActions();

// The boxes and file dialogs of a toolbox window. The defaults are Qt's static
// functions (modal); tests replace them. The paths are empty when the user cancels.
class ToolboxDialogs {
public:
    virtual ~ToolboxDialogs() = default;
    virtual void information(QWidget *parent, const QString &title, const QString &text);
    virtual QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter);
    virtual QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter);
    virtual QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir);
    // A yes/no question before something that cannot be taken back; true for yes (No is
    // the default button).
    virtual bool question(QWidget *parent, const QString &title, const QString &text);
};

// The ordered map of a window's actions by object name.
class ActionContainer {
public:
    QAction *value(const QString &name) const { return map_.value(name); }
    QAction *operator[](const QString &name) const { return map_.value(name); }
    bool contains(const QString &name) const { return map_.contains(name); }
    void insert(const QString &name, QAction *action);
    const QStringList &keys() const { return order_; }
    int size() const { return int(order_.size()); }
    void clear();

private:
    QHash<QString, QAction *> map_;
    QStringList order_;
};

class DaraveveVidaZodUi : public QMainWindow, public Ui_nanoporeMain {
    Q_OBJECT
public:
    // parent is not used: the window is always top-level. info is kept as given.
    explicit DaraveveVidaZodUi(QWidget *parent = nullptr, std::optional<Record> info = std::nullopt);
    ~DaraveveVidaZodUi() override;

    // ---- members ----------------------------------------------------------------------
    QString skinstyle;                      // icon style of the theme
    DataStatusbar *statusbar = nullptr;     // in place of the form's plain status bar
    QString workmodel = QStringLiteral("signalmode");
    std::optional<Record> info;             // the item the window was opened for
    std::optional<QString> savefilename;    // the model file last loaded or saved
    QString workfolder;                     // start folder of the file dialogs
    QHash<QString, QMenu *> menuContainer;
    ActionContainer actioncontainer;
    std::vector<const ToolboxAction *> actions;
    QStringList batchaction;
    ToolboxPlot *pw = nullptr;

    // Plot overlays, made on demand.
    QPointer<RegionItem> lr;
    QPointer<TraceLine> cv1, cv2;
    QCPItemStraightLine *vLine = nullptr, *hLine = nullptr;
    QCPGraph *s1 = nullptr;                 // marks of signal starts (manual cutting only)
    QPointer<QMenu> tbcontextMenu, listcontextMenu;
    QPointer<QMainWindow> poreCalculator;   // open from the tool bar, one at a time

    // The text in the window's own translation context "DaraveveVidaZodUi".
    static QString translate(const char *context, const char *text);

    ToolboxDialogs &dialogs() { return *dialogs_; }
    void setDialogs(std::unique_ptr<ToolboxDialogs> dialogs);

    // ---- title, actions, menus ------------------------------------------------------
    // "Daraveve Vidazod", four blanks and savefilename; nothing without a model file.
    void updatewindowTitle();
    // The window's id as text (the first title, closesignal and the main window's
    // register use it).
    QString windowIdText() const;
    void addmenu();
    // Builds the actions of the table, binds them to operation(name), fills the tool
    // bars and sets batchaction. The concrete window calls it first in its constructor.
    void createtoolbaraction();
    // The pore-size calculator's entrance, the last button of the analysis tool bar.
    QAction *actionPoreSize = nullptr;
    void openPoreCalculator();
    template <class Item> void setIcon(Item *item, const QString &ico) { item->setIcon(skinIcon(ico)); }
    QIcon skinIcon(const QString &ico) const;

    // ---- mode and view ----------------------------------------------------------------
    bool editermode() const { return pbt_editermode->isChecked(); }
    void changeeidtmode();
    double viewdx() const;
    double viewdy() const;
    std::pair<double, double> xaxisrange() const;
    std::pair<double, double> yaxisrange() const;

    // ---- overlays ---------------------------------------------------------------------
    void bringcursors();
    void bringcursor1();
    void bringcursor2();
    void addcurose();
    void addselecter();
    void crosshair();
    void autorange();
    void addsigLabel(const QString &labelame, std::pair<double, double> values);
    void addarrowlabel(const QString &labelame, std::pair<double, double> values);
    // IndexError past the trace, ValueError without s1 (manual cutting off).
    void addsigmarker(const QString &labelame, std::pair<double, double> values);

    // ---- views ------------------------------------------------------------------------
    void tbmenu();
    void listviewMenu();
    // The distinct rows selected in the result table (no defined order).
    QList<int> tbselrows() const;
    // The row of the signal list's current index, -1 without one.
    int currentsignalindex() const;

    // ---- progress, events, style ---------------------------------------------------------
    void updateprogress(int index);
    void setqss();
    // The texts of the form, the actions and the Export menu in the current language.
    void retranslate();
    // The icons of the actions and the Export menu in the current theme's icon style.
    void applySkin();

    // What the overlays read of the trace; the toolbox window provides them.
    virtual double fs() const = 0;
    virtual qint64 traceSize() const = 0;
    virtual double traceTime(qint64 k) const = 0;
    virtual double traceValue(qint64 k) const = 0;

    // The operation an action-table name binds to: a callable, a null callable for an
    // operation the window does not offer yet (its action stays disabled), or nullopt
    // for a name it does not know (AttributeError stops createtoolbaraction).
    virtual std::optional<std::function<void()>> operation(const QString &name);

    // The operations of the window: those of the table that have one.
    virtual void marksignal() = 0;
    virtual void unmarksignal() = 0;

signals:
    void applytable(std::shared_ptr<velmora::VlmTbModel> workbook, const QString &uuid, const velmora::Record &info);
    void closesignal(const QString &winId);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // A switch of language or theme made in the main window while the toolbox is open.
    void changeEvent(QEvent *event) override;
    // The left pane as wide as the Model field and its labels need (200 pixels at least).
    void fitStatusPane();

private:
    std::unique_ptr<ToolboxDialogs> dialogs_;
    QString windowId_;
};

} // namespace velmora
