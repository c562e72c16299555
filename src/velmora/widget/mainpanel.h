#pragma once
// The main window shell.
//
// MainPanel lays the main window out from the form Ui_MainWindow (document area,
// project dock with the folder tree and the item table, console dock), builds the
// menus, actions and tool bars from the catalogue tables below, keeps the folder tree
// in step with the project, arranges the document sub-windows, applies the colour
// theme, the icons and the plotting style, and checks in the background whether a
// newer version has been published. It holds no project data: the project model, the
// document windows and most action slots belong to the main window controller, which
// derives from MainPanel.
//
// The window itself. The window style setting (General/windowstyle) chooses, once per
// process, between a plain QMainWindow with the ordinary menu bar and the frameless
// VLMFramelessWindow whose menu bar is the title bar (windowBase()). A C++ class
// cannot change its base at run time, so MainPanel is not itself a widget: it builds
// the chosen window class and owns it; window() is that QMainWindow, and every widget,
// action and tool bar of the shell is a child of it. The window hands its close and
// key events to MainPanel's virtual closeEvent/keyPressEvent, which the controller may
// override.
//
// Action callbacks are named by text in the tables. They resolve through a registry of
// name -> function built while the window is constructed: MainPanel registers its own
// slots, and the controller passes the rest to the constructor (its member functions,
// bound to the controller object). A name that nobody registered leaves its action
// unconnected; unresolvedCallbacks() lists such names and construction logs them once.
#include "core/record.h"
#include "velmora/ui/main_form.h"
#include "velmora/ui/stylesheet/theme.h"
#include "velmora/widget/basewidget/vlmqtpanel.h"
#include "velmora/widget/itemtable.h"
#include "velmora/widget/windowregistry.h"

#include <QHash>
#include <QHeaderView>
#include <QList>
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QTreeWidget>
#include <QUrl>

#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class QActionGroup;
class QCloseEvent;
class QKeyEvent;
class QMdiSubWindow;
class QNetworkAccessManager;
class QNetworkReply;
class QToolBar;
class QTreeWidgetItem;

namespace velmora {

class AboutWidget;
class ConsoleNamespace;
class ConsoleWidget;

// ---- window base choice ----

// The window class pair of the process and the effective window style.
struct WindowBase {
    // true: VLMFramelessWindow with FramelessMenuBar; false: QMainWindow with VLMMeauBar.
    bool frameless = false;
    // The window style text the shell compares with "default" (the stored setting, or
    // the style chosen for the system when the setting held none).
    QString windowstyle;
    // Whether windowstyle was chosen because the setting held none (and so is to be
    // stored in the settings held in memory).
    bool store = false;
};

// The decision for a stored window style (nullopt: the setting holds no value) on the
// operating system sysstr ("Windows", "Linux", "Darwin" or another name). Comparisons
// are exact: only "frameless" on a system other than "Darwin" gives the frameless pair;
// with no value, "Windows" and "Linux" get "frameless", every other system "default".
WindowBase chooseWindowBase(const std::optional<QString> &stored, const QString &sysstr);

// The process's choice, made on first use from the setting General/windowstyle and the
// operating system. A missing key (or section) counts as no value: the system name is
// written to standard output and the chosen style is stored into the settings object
// in memory (the file gets it with the next write of the settings).
const WindowBase &windowBase();

// ---- widgets of the project dock ----

// The project's folder tree. A drop of text (one file address per line) becomes one
// list of local paths on dargsignal; the tree's own item drops never run.
class myTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    explicit myTreeWidget(QWidget *parent);

    // The paths a dropped text names on sysstr: on "Windows" every "file:///" removed,
    // on "Linux" every "file:///" replaced by "/" and carriage returns removed; then
    // split at line feeds, the last piece dropped when there are two or more (empty
    // pieces stay, percent escapes are not decoded). nullopt on any other system:
    // nothing is converted there.
    static std::optional<QStringList> dropPaths(const QString &text, const QString &sysstr);

signals:
    void dargsignal(const QStringList &paths);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

// The item table. currentRow() is the row of the first selected index (-1 when none).
// A double-click does not edit (the main window opens the item on it); names are edited
// after a click on the selected name or with the edit key.
// A drag carries the dragged item's folder, group and name as "folder,group,name",
// from getinfo; without getinfo (or with a description lacking a key) no drag starts.
class myTableView : public QTableView {
    Q_OBJECT
public:
    explicit myTableView(QWidget *parent);

    // Describes the item under a drag with the keys "rootItem", "childItem", "ItemName".
    std::function<QHash<QString, QString>()> getinfo;

    int currentRow() const;

    // The drag text for a description, or nullopt when a key is missing.
    static std::optional<QString> dragText(const QHash<QString, QString> &info);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
};

// ---- catalogue rows ----

// A menu row: a top-level menu (parent: the name of the window field holding the menu
// bar, "menubar"; no icon) or a submenu (parent: the object name of a menu made by an
// earlier row; icon base name or null).
struct MenuRow {
    const char *obname;
    const char *title;
    const char *parent;
    const char *ico;
};

// An action row. Null text marks a separator row (which names only its menu); null
// menu an action in no menu; null callback an action connected to nothing.
struct ActionRow {
    const char *obname;
    const char *text;
    const char *menu;
    bool checkable;
    const char *callback;
    const char *ico;
    const char *shortcut;

    bool isSeparator() const { return text == nullptr; }
};

// ---- project folders ----

// One project folder as the tree shows it: its name and its group names in order
// ("Data", "Table", "Figure").
struct FolderNode {
    QString name;
    QStringList groups;
};
using FolderTree = QList<FolderNode>;

// What the folder tree reads of a project: its folders in the project's order. The
// project model implements it; its folder-change signal carries the same FolderTree.
class FolderTreeSource {
public:
    virtual ~FolderTreeSource() = default;
    virtual FolderTree currentfoldertree() const = 0;
};

// A folder's items in the tree: the folder item and its group items by group name.
// The items belong to the tree; an entry of a folder that left the project keeps its
// name with null items.
struct TreeFolderEntry {
    QTreeWidgetItem *id = nullptr;
    QHash<QString, QTreeWidgetItem *> subtree;
};

// A document sub-window with the folder and group of the item its document shows
// (from the window registry; null texts for a sub-window it does not know).
struct SubWindowEntry {
    QMdiSubWindow *window = nullptr;
    QString rootitem;
    QString childitem;
};

namespace detail {
class ShellHost;
}

// ---- the shell ----

class MainPanel : public QObject, public mainform::Ui_MainWindow {
    Q_OBJECT
public:
    // A callback receives the triggering action's checked state (false for every
    // catalogue action); the triggering action is sender().
    using Callback = std::function<void(bool checked)>;
    using CallbackTable = std::vector<std::pair<QString, Callback>>;

    // Builds the whole shell on a new window of the class base names (default: the
    // process's choice). controllerSlots adds (or replaces) callbacks by name before
    // the actions are built; the functions may be bound to a controller object that is
    // still being constructed, as they run only when an action fires. Errors of the
    // construction propagate (a missing setting matplotlib/pltstyle or General/theme
    // is a KeyError); the window is then not built.
    explicit MainPanel(CallbackTable controllerSlots = {}, const WindowBase &base = windowBase());
    ~MainPanel() override;

    MainPanel(const MainPanel &) = delete;
    MainPanel &operator=(const MainPanel &) = delete;

    // The main window: a QMainWindow (plain or frameless), not yet shown.
    QMainWindow *window() const { return window_; }
    const WindowBase &windowbase() const { return base_; }

    // ---- the catalogue ----
    static const QMainWindow::DockOptions DOCKOPTIONS;
    static std::span<const MenuRow> menuBarmenu();
    static std::span<const MenuRow> menuBarsubmenus();
    static std::span<const MenuRow> menufiggroupmenu();
    static std::span<const MenuRow> menuanalysismenu();
    static std::span<const ActionRow> figaction();
    static std::span<const ActionRow> fileaction();
    static std::span<const ActionRow> dataaction();
    static std::span<const ActionRow> analysisaction();
    static std::span<const ActionRow> toolwidaction();
    // fileaction, dataaction, figaction, analysisaction, toolwidaction joined (78 rows).
    static std::span<const ActionRow> actions();
    // The context actions of the folder tree and the item table (in no menu).
    static std::span<const ActionRow> hiddenactions();

    // Callback names by who provides them. Every callback of the tables is in exactly
    // one of the three lists.
    // The shell's own slots (registered by this class).
    static QStringList shellCallbackNames();
    // Slots the main window controller must register.
    static QStringList controllerCallbackNames();
    // Slots of the console dock and the test project (registered by the shell too).
    static QStringList consoleCallbackNames();

    // ---- fields ----
    Value pltstyle;              // plotting style: a style name or a list of names
    VlmTheme &theme;             // the shared theme object
    VlmStatusbar *statusbar = nullptr;
    QMenuBar *menubar = nullptr; // FramelessMenuBar or VLMMeauBar
    QHash<QString, VLMAction *> actionContainer;
    QHash<QString, VLMMenu *> menuContainer;
    myTreeWidget *treeWidget_PE = nullptr;
    myTableView *tableWidget_PE = nullptr;
    CheckBoxHeader *header = nullptr;
    QToolBar *toolBar1 = nullptr;
    QToolBar *toolBar2 = nullptr;
    QToolBar *toolBar3 = nullptr;
    QToolBar *toolBar4 = nullptr;
    QToolBar *toolBar5 = nullptr;
    QToolBar *toolBar6 = nullptr;
    QHash<QString, TreeFolderEntry> treeRoot;
    QMenu *menu_theme_ = nullptr;         // the theme submenu
    QActionGroup *themeGroup = nullptr;   // its exclusive group of theme entries
    QString version;                      // the running version; set by the controller
    QPointer<AboutWidget> aboutDlg;       // the about box built last

    // QCoreApplication::translate(context, source).
    QString translate(const char *context, const char *source) const;

    // ---- menus, actions and tool bars ----
    VLMMenu *addmenu(const QString &obname, const QString &title, QWidget *uppermenu);
    void addallmenu();
    void addallActions();
    // menubar: the object name of the receiving menu, or a null text for none.
    // KeyError when that menu is not registered.
    VLMAction *addoneAction(const QString &obname, const QString &text, const QString &menubar, bool Checkable = false,
                            const QString &callback = QString(), const QString &shortcut = QString());
    QToolBar *addnewtoolbar(const QString &obname, Qt::ToolBarArea area = Qt::TopToolBarArea);
    // Re-translates every action text and tool tip and the titles of the top-level,
    // View and plot-group menus in the context "MainPanel".
    void resetText();
    // Sets the window title and, when the menu bar carries the title entry, its text.
    void setWindowTitle(const QString &text);
    // The title entry in the menu bar (window styles other than "default"), or null.
    QAction *titleAction() const { return labelmenul_; }
    // Callback names that nobody registered, in the order their actions were built.
    QStringList unresolvedCallbacks() const { return unresolved_; }
    // The registered callback of a name, or null.
    Callback callback(const QString &name) const { return callbacks_.value(name); }

    // ---- folder tree and sub-windows ----
    // The document windows of the document area, found by their item's path.
    WindowRegistry *windowRegistry = nullptr;
    void treeInit(const FolderTree &newNode);
    void treeInit(const FolderTreeSource &project) { treeInit(project.currentfoldertree()); }
    QTreeWidgetItem *creatTreeRoot(const QString &rootname);
    QTreeWidgetItem *creatTreeChild(const QString &nodename);
    // {"rootitem", "childitem"} of the current tree item: both null with none; the
    // folder's name and null for a folder item (one with children); parent's and own
    // text for a group item.
    Record getcurrentTreeSelected() const;
    // Every sub-window of the document area by title, in sub-window order (a later
    // window with an equal title replaces the earlier entry in its place).
    std::vector<std::pair<QString, SubWindowEntry>> allwindows() const;
    // Closes every sub-window's document; figure documents (widgettype "figure")
    // close without asking.
    void removeallsubwindows();
    // Sets the item table's tool tip to the item's display text.
    void tableshowEnteritem(const QModelIndex &item);

    // ---- log page ----
    // This run's log file, as the program start named it (logging::logFilePath);
    // empty when there is none. Tests may set logfile.
    QString logfilePath();
    QString logfile;
    // Reloads the Log page when tabnum is its index (1): the log file's path, then its
    // whole text. Without a log file the page keeps its text; a file that cannot be
    // read leaves the path alone.
    void updatelog(int tabnum);

    // ---- console dock ----
    // The console in the dock, or null: at most one, made by startipythgon and ended
    // by closeipython. Its namespace holds the main window's project functions.
    QPointer<ConsoleWidget> ipythonqt;

    // Runs one user action: an error ends it, is logged at error level and shown
    // (alertFailure); whether the action ended normally. Nothing a user does ends the
    // program.
    bool guard(const QString &action, const std::function<void()> &fn);

    // ---- appearance ----
    QString skinstyle() const { return theme.icostyle(); }
    void setIcon(QAction *item, const QString &ico);
    void setIcon(QMenu *item, const QString &ico);
    // Icons for every catalogue action and submenu that names one, in the current icon
    // style (style is not read).
    void setqss(const QString &style = QStringLiteral("blue"));
    void add_menu_theme(QMenu *menu);
    // Without argument (start): checks the theme entry of theme.style. With one (a
    // theme entry was triggered): the first checked entry becomes theme.style. Then
    // stores the theme and its icon style in the settings, writes them, applies the
    // style sheet to the window and the icons.
    void update_theme_event(std::optional<bool> theme = std::nullopt);
    // Windows of their own (no parent: the nanopore toolbox, the figure windows it opens,
    // parentless dialogs) do not inherit the main window's style sheet. Such a window
    // whose style sheet is empty or a theme's takes the current theme's when it is shown
    // and at every switch of the theme; one with a sheet of its own keeps it.
    static bool followsTheme(const QWidget *top);
    void applyThemeToWindows();
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Applies a plotting style name: pltstyle and matplotlib/pltstyle become a list
    // holding the name; an unknown name shows the "Alert" box and changes nothing.
    void applyPltStyle(const QString &name);
    // The choices of the plot-style dialog: "default", then the figure engine's styles.
    static QStringList pltStyleChoices();

    // ---- update check, about, help ----
    // -1, 0, 1 as a is older than, equal to or newer than b, comparing the
    // dot-separated decimal numbers one by one (missing ones count as 0: 3.0 equals
    // 3.0.0); nullopt when either is not such a version.
    static std::optional<int> compareVersions(const QString &a, const QString &b);
    // The update address (setting General/updateurl), the help page (General/helppage);
    // http or https only, else the built-in addresses.
    static QUrl updateAddress();
    static QUrl helpPage();
    // Asks the update address for the newest published version, asynchronously (the
    // GUI thread never waits); done receives the version, or nullopt for no answer, an
    // HTTP status other than 200, a broken document or a missing info/version member.
    // The request times out after 200 s; a document beyond 32 MiB is refused.
    void getlatestverion(std::function<void(std::optional<QString>)> done);
    // The background check's answer: shows the update button and "New Version {} is
    // available!" when the published version is newer than version.
    void showupdate(bool flag, const std::optional<QString> &latest);
    // The user-started check's answer: the "Updata" boxes.
    void checkupdateresult(const std::optional<QString> &latest);
    // Whether a check of either kind is waiting for its answer.
    bool updateCheckPending() const { return backgroundPending_ || manualPending_; }
    // Opens a web address in the desktop's browser; whether one could be started
    // (default: QDesktopServices::openUrl; tests replace it).
    std::function<bool(const QUrl &)> openUrl;

public slots:
    // Catalogue slots.
    void showsubwindow();
    void expandall();
    void collapseAll();
    void setwindowstle();
    void setpltstyle();
    void vlmhelp();
    void checkupdate();
    void about();
    // Starts the background update check (once, from the controller).
    void initchecklog();

    // Console dock. openIPython shows the dock (it starts nothing); startipythgon
    // opens the console, making it when there is none, and shows the dock;
    // closeipython ends and removes it, showing the placeholder; restartipython
    // restarts its kernel without pushing the namespace again; setipythoncwd asks for the console's working folder
    // (the program's) and shows it in the path field, also when no console runs.
    void openIPython();
    void startipythgon();
    void closeipython();
    void restartipython();
    void setipythoncwd();
    // Opens the built-in test project (General/modelpath) after asking.
    void opentestmodel();
    // Hooks for trying things out; nothing calls them.
    void testsignal();
    void test2();
    void showNPTB();

protected:
    // What the console dock and the test project need of the controller: the
    // project functions of the console's namespace (none here), a folder (the empty
    // text when cancelled), a Yes/No question, opening a project file (nothing here).
    virtual void consolefunctions(ConsoleNamespace &ns);
    virtual QString chooseFolder();
    virtual bool confirm(const QString &title, const QString &text);
    virtual void openProjectFile(const QString &path);
    // Shows the message of a failed action (default: a warning box "Alert").
    virtual void alertFailure(const QString &message);

    // The window's close and key events. The defaults hand them to the window class.
    virtual void closeEvent(QCloseEvent *event);
    virtual void keyPressEvent(QKeyEvent *event);
    void baseCloseEvent(QCloseEvent *event);
    void baseKeyPressEvent(QKeyEvent *event);

private:
    friend class detail::ShellHost;
    void registerShellCallbacks();
    void logUnresolvedCallbacks() const;
    QWidget *windowField(const QString &name) const;
    QNetworkAccessManager *network();

    WindowBase base_;
    QPointer<QMainWindow> window_;
    detail::ShellHost *host_ = nullptr;
    QAction *labelmenul_ = nullptr;
    QHash<QString, Callback> callbacks_;
    QStringList unresolved_;
    QNetworkAccessManager *nam_ = nullptr;
    bool backgroundPending_ = false;
    bool manualPending_ = false;
};

// Reads a style sheet file (a path or a resource path) whole, as UTF-8; a file that
// cannot be opened gives the empty text. Line ends come back as stored.
class CommonHelper {
public:
    static QString readQss(const QString &style);
};

// Runs one function when its start signal arrives and reports [flag, result] through
// finished: flag true and the function's result when it returned, false and a null
// result when it threw (the message goes to standard output). Moved to a QThread, the
// function runs on that thread: move it before emitting start.
class ThreadWorker : public QObject {
    Q_OBJECT
public:
    explicit ThreadWorker(std::function<QVariant()> function);

    std::function<QVariant()> function;
    bool flag = false;

public slots:
    void run();

signals:
    void start(const QString &label);
    void finished(const QVariantList &result);
};

} // namespace velmora

Q_DECLARE_METATYPE(velmora::FolderNode)
