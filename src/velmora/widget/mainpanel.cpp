/*
 * Builds the main window from constant tables of menus and actions and runs the commands behind
 * them. addallmenu and addallActions turn the rows into objects kept by object name in
 * menuContainer and actionContainer, where the tool bars, the translation and the icon update look
 * them up again. Callbacks are found by name while an action is made, so the callback table has to
 * be filled first. MainPanel is not itself the window: a ShellWindow over one of two base classes
 * passes close and key events to it. Theme, window style and plot style are kept in the shared
 * settings object, and version checks answer later through the event loop.
 */
#include "velmora/widget/mainpanel.h"

#include "core/errors.h"
#include "core/json.h"
#include "core/logging.h"
#include "core/versionorder.h"
#include "plot/rcparams.h"
#include "velmora/config/configparams.h"
#include "velmora/config/filelayout.h"
#include "velmora/utils/vlmbase/itempath.h"
#include "velmora/widget/basewidget/aboutDlg.h"
#include "velmora/widget/qtipython/consoleshowcase.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QIcon>
#include <QIconEngine>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QRegularExpression>
#include <QSplitter>
#include <QStyleOptionViewItem>
#include <QTextCursor>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTextStream>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QTreeWidgetItemIterator>


#include <algorithm>

VELMORA_LOGGER("velmora.widget.mainpanel")

namespace velmora {

namespace {

// The shell's trace lines: standard output, nothing reads them.
void traceLine(const QString &text) { logging::printLine(text); }

// Keeps the difference between "not given" and "empty": a null pointer becomes a null QString,
// while an empty literal becomes an empty one that is not null. addoneAction tests its menu,
// callback and shortcut names with isNull, so the null entries of the tables have to arrive there
// as null strings.
QString nullableText(const char *text) { return text ? QString::fromUtf8(text) : QString(); }

// An http or https address from the settings, else the fallback.
QUrl webSetting(const char *key, const char *fallback)
{
    // Stays empty when the settings cannot be read, and an empty text leads to the fallback below.
    // A broken settings file therefore costs a log line, not the command that needed the address.
    QString text;
    try {
        text = configText(QStringLiteral("General"), QString::fromLatin1(key));
    } catch (const std::exception &e) {
        qCWarning(logger).noquote() << "settings unavailable:" << errorText(e);
    }
    // Strict parsing rejects malformed text instead of repairing it. QUrl gives the scheme in
    // lower case, so "HTTPS" in the settings is accepted too. A value with the scheme ftp, or with
    // no scheme at all, fails the test and the fallback is returned.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!text.trimmed().isEmpty() && url.isValid() && (url.scheme() == u"https" || url.scheme() == u"http"))
        return url;
    return QUrl(QString::fromLatin1(fallback));
}

// The names of the folder tree, the theme menu and the window-style menu are keys of
// the project and the settings; the tree and the menus show them translated and keep
// the key as the item's data, so only what is shown changes with the language.
constexpr int kKeyRole = Qt::UserRole;
// The macro only marks the texts for the translation tools; the array keeps the source texts.
// These are compared with the project's keys in translatedName, so an entry has to be spelled
// exactly as the key is.
const char *const kGroupNames[] = {
    QT_TRANSLATE_NOOP("MainPanel", "Data"),
    QT_TRANSLATE_NOOP("MainPanel", "Table"),
    QT_TRANSLATE_NOOP("MainPanel", "Figure"),
};
// Theme names and window-style names share this table, because both menus get their texts through
// shownSetting. A stored name that is not listed here is shown as it is stored.
const char *const kSettingNames[] = {
    QT_TRANSLATE_NOOP("MainPanel", "lightblue"), QT_TRANSLATE_NOOP("MainPanel", "lightgray"),
    QT_TRANSLATE_NOOP("MainPanel", "dark"),      QT_TRANSLATE_NOOP("MainPanel", "darkblue"),
    QT_TRANSLATE_NOOP("MainPanel", "default"),   QT_TRANSLATE_NOOP("MainPanel", "frameless"),
};

// The array size is deduced from the argument, so one function serves both name tables. The
// translation is looked up on each call and follows the language in force at that moment. No match
// gives nullopt instead of the key, which leaves the choice of a substitute to the caller.
template <size_t N>
std::optional<QString> translatedName(const char *const (&names)[N], const QString &key)
{
    for (const char *name : names)
        if (key == QLatin1String(name))
            return QCoreApplication::translate("MainPanel", name);
    return std::nullopt;
}

// What the folder tree shows for a key: a group name translated, a folder's "Folder<n>"
// as the translated pattern with the same number, any other name (one the user gave) as
// it is. Only groups are named by the group names: a folder the user called "Data" showed
// as the group's translation.
QString shownName(const QString &key, bool folder)
{
    // The flag, not the name, decides which rule applies: resetText passes true for items without
    // a parent, creatTreeRoot passes true and creatTreeChild false. An unknown group name comes
    // back unchanged.
    if (!folder)
        return translatedName(kGroupNames, key).value_or(key);
    // Compiled once and kept for later calls. The anchors demand the whole name: "Folder12"
    // matches and fills the translated pattern with 12, while "Folder12a" and "MyFolder1" are
    // returned as they are. The digits stay text, so "Folder007" keeps its zeros.
    static const QRegularExpression numbered(QStringLiteral("^Folder([0-9]+)$"));
    const QRegularExpressionMatch m = numbered.match(key);
    if (m.hasMatch())
        return QCoreApplication::translate("MainPanel", "Folder%1").arg(m.captured(1));
    return key;
}

// What the theme and window-style menus show for a stored name.
QString shownSetting(const QString &key) { return translatedName(kSettingNames, key).value_or(key); }

// The key of a tree item or theme entry: its data, or its text for one built elsewhere.
QString keyOf(const QTreeWidgetItem *item)
{
    // An item without data in this role gives an invalid QVariant, and only then does the visible
    // text serve as the key. Code that compares or stores names should come through keyOf, since
    // the visible text changes with the language.
    const QVariant key = item->data(0, kKeyRole);
    return key.isValid() ? key.toString() : item->text(0);
}
QString keyOf(const QAction *action)
{
    const QVariant key = action->data();
    return key.isValid() ? key.toString() : action->text();
}

constexpr const char *kUpdateAddress = "https://velmora.example.org/pypi/velmora/json";
constexpr const char *kHelpPage = "https://velmora.example.org/";
// In milliseconds: 200 * 1000 = 200000, the unit setTransferTimeout takes.
constexpr int kUpdateTimeoutMs = 200 * 1000;
// 32 * 1024 * 1024 = 33554432 bytes. The check refuses only sizes above this value, so a document
// of exactly this length is still read.
constexpr qint64 kUpdateDocumentLimit = 32LL * 1024 * 1024;

} // namespace

// ============================================================================
// Window base choice
// ============================================================================

WindowBase chooseWindowBase(const std::optional<QString> &stored, const QString &sysstr)
{
    // Works from its two arguments alone, without touching the settings; windowBase does the
    // reading and storing. With nothing stored, Windows and Linux get the frameless window and
    // other systems the default one, and store asks the caller to keep that choice.
    WindowBase base;
    if (!stored) {
        base.frameless = sysstr == u"Windows" || sysstr == u"Linux";
        base.windowstyle = base.frameless ? QStringLiteral("frameless") : QStringLiteral("default");
        base.store = true;
        return base;
    }
    // The stored text is kept as it is even where the frameless window is not used. On Darwin a
    // stored "frameless" gives windowstyle "frameless" together with frameless false. The
    // constructor tests the two separately: frameless picks the window and menu bar classes,
    // windowstyle decides on the icon call and the title entry.
    base.windowstyle = *stored;
    base.frameless = *stored == u"frameless" && sysstr != u"Darwin";
    return base;
}

// The choice is made on the first call and holds for the life of the process. An entry picked
// later in the window-style menu changes the settings only, so it takes effect at the next start.
const WindowBase &windowBase()
{
    static const WindowBase base = [] {
        Record *general = baseconfig().section(QStringLiteral("General"));
        std::optional<QString> stored;
        if (general && general->contains(QStringLiteral("windowstyle")))
            stored = general->at(QStringLiteral("windowstyle")).asString();
        const QString sysstr = platformSystem();
        if (!stored)
            traceLine(sysstr);
        WindowBase chosen = chooseWindowBase(stored, sysstr);
        // Only a choice made here is put into the settings; a stored value is never overwritten.
        // Without a General section there is nowhere to put it, and the choice just serves this
        // run.
        if (chosen.store && general)
            general->insert(QStringLiteral("windowstyle"), chosen.windowstyle);
        return chosen;
    }();
    return base;
}

// ============================================================================
// The host windows: the two window classes the shell can live in
// ============================================================================

namespace detail {

// What the shell needs of its window beyond QMainWindow: the window's events handed
// to the shell, and the window class's own handling of them.
class ShellHost {
public:
    // Virtual because the interface is one of two bases of the window object: deleting through a
    // ShellHost pointer would otherwise not destroy the whole object.
    virtual ~ShellHost() = default;
    virtual QMainWindow *mainWindow() = 0;
    virtual void baseCloseEvent(QCloseEvent *event) = 0;
    virtual void baseKeyPressEvent(QKeyEvent *event) = 0;
    // Stops handing events to the shell (the shell is going away).
    virtual void detach() = 0;

protected:
    // ShellWindow reaches the panel's two handlers through these functions, so whatever access the
    // handlers need is needed by ShellHost alone and not by each instance of the window template.
    static void closeEventOf(MainPanel *panel, QCloseEvent *event) { panel->closeEvent(event); }
    static void keyPressEventOf(MainPanel *panel, QKeyEvent *event) { panel->keyPressEvent(event); }
};

namespace {

// One window class per base: QMainWindow or VLMFramelessWindow, chosen at start.
template <class Base>
class ShellWindow final : public Base, public ShellHost {
public:
    // The panel is borrowed, not owned. Ownership runs the other way: MainPanel deletes the
    // window, and it calls detach first.
    explicit ShellWindow(MainPanel *panel) : panel_(panel) {}

    QMainWindow *mainWindow() override { return this; }
    // The qualified call matters. An unqualified closeEvent would be dispatched to the override
    // below, which hands the event to the panel, which comes back here, without end. The same
    // holds for the key event.
    void baseCloseEvent(QCloseEvent *event) override { Base::closeEvent(event); }
    void baseKeyPressEvent(QKeyEvent *event) override { Base::keyPressEvent(event); }
    void detach() override { panel_ = nullptr; }

protected:
    // A close event goes from here to the panel's closeEvent, and from there through
    // baseCloseEvent back to the base class. The window class's own handling therefore runs only
    // if the panel passes the event on.
    void closeEvent(QCloseEvent *event) override
    {
        if (panel_)
            closeEventOf(panel_, event);
        else
            Base::closeEvent(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (panel_)
            keyPressEventOf(panel_, event);
        else
            Base::keyPressEvent(event);
    }

private:
    // Null after detach; both event overrides test it and then fall back to the base class. That
    // keeps an event that comes during teardown from reaching a panel that is half destroyed.
    MainPanel *panel_;
};

} // namespace
} // namespace detail

// ============================================================================
// Project dock widgets
// ============================================================================

myTreeWidget::myTreeWidget(QWidget *parent) : QTreeWidget(parent)
{
    setAcceptDrops(true);
    setHeaderHidden(true);
}

std::optional<QStringList> myTreeWidget::dropPaths(const QString &text, const QString &sysstr)
{
    QString converted = text;
    if (sysstr == u"Windows") {
        converted.remove(QStringLiteral("file:///"));
    } else if (sysstr == u"Linux") {
        converted.replace(QStringLiteral("file:///"), QStringLiteral("/"));
        converted.remove(u'\r');
    } else {
        return std::nullopt;
    }
    // Text that ends in a newline splits into one part too many: "/a\n/b\n" gives "/a", "/b" and
    // an empty part, and the last is dropped. A single path without a newline gives one part and
    // is kept, which is why the size is tested first.
    QStringList paths = converted.split(u'\n');
    if (paths.size() >= 2)
        paths.removeLast();
    return paths;
}

// Only drags that carry text are accepted, because dropEvent reads nothing but the text. Without
// this acceptance Qt would deliver no drop to the tree.
void myTreeWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData() && event->mimeData()->hasText())
        event->acceptProposedAction();
}

// Takes the place of the item view's handling, which judges a drag by the model's data formats and
// the item under the cursor. With nothing done here, the answer given in dragEnterEvent stands for
// the whole tree.
void myTreeWidget::dragMoveEvent(QDragMoveEvent *) {}

void myTreeWidget::dragLeaveEvent(QDragLeaveEvent *) {}

// Replaces the tree widget's own drop handling, so a drop never inserts or moves items by itself.
// The tree only reports the paths through dargsignal; acting on them is left to whoever is
// connected.
void myTreeWidget::dropEvent(QDropEvent *event)
{
    try {
        const QMimeData *data = event->mimeData();
        if (!data)
            return;
        const std::optional<QStringList> paths = dropPaths(data->text(), platformSystem());
        if (paths)
            emit dargsignal(*paths);
    } catch (const std::exception &) {
        // A drop that cannot be read ends quietly.
    }
}

myTableView::myTableView(QWidget *parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("itemtable"));
    // With dragging enabled the view calls the startDrag override below once the mouse has moved
    // far enough on an item.
    setDragEnabled(true);
    // A double-click opens the item; a name is edited after a click on the selected
    // name or with the edit key.
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
}

// Reads the selection, not the view's current index, which can remain on a row that is no longer
// selected. The first index is enough because the constructor sets whole-row, single selection, so
// all selected indexes share one row. The answer is -1 without a model, when there is no selection
// model yet, and with nothing selected.
int myTableView::currentRow() const
{
    const QItemSelectionModel *model = selectionModel();
    if (!model)
        return -1;
    const QModelIndexList indexes = model->selection().indexes();
    return indexes.isEmpty() ? -1 : indexes.first().row();
}

// Joins folder, group and item name in that fixed order, for example "Folder1,Table,data1". One
// missing key gives nullopt and startDrag then begins no drag; a key that is present with an empty
// value still counts.
std::optional<QString> myTableView::dragText(const QHash<QString, QString> &info)
{
    static const char *keys[] = {"rootItem", "childItem", "ItemName"};
    QStringList parts;
    for (const char *key : keys) {
        const auto it = info.constFind(QString::fromLatin1(key));
        if (it == info.constEnd())
            return std::nullopt;
        parts << *it;
    }
    return parts.join(u',');
}

void myTableView::dragEnterEvent(QDragEnterEvent *event)
{
    traceLine(QStringLiteral("Drag Enter"));
    if (event->mimeData() && event->mimeData()->hasText())
        event->acceptProposedAction();
}

// Traces and leaves the event alone. As in the tree, the item view's own move handling does not
// run.
void myTableView::dragMoveEvent(QDragMoveEvent *) { traceLine(QStringLiteral("Drag Move")); }

void myTableView::dragLeaveEvent(QDragLeaveEvent *) { traceLine(QStringLiteral("Drag Leave")); }

// Runs only if getinfo has been set by the owner of the view, since the table does not know its
// folder and group itself. The actions offered by the view are ignored; the drag is always started
// as a move.
void myTableView::startDrag(Qt::DropActions)
{
    if (!getinfo)
        return;
    const QHash<QString, QString> info = getinfo();
    const std::optional<QString> text = dragText(info);
    if (!text)
        return;
    // Created after the checks, so an early return leaves nothing to free. setMimeData below
    // passes the ownership to the drag object.
    auto *mime = new QMimeData;
    mime->setText(*text);
    // The item's path beside its text, as a dragged sheet carries its own: names may
    // hold commas, and the folder tree tells a project item from a dropped file by it.
    mime->setData(ItemPath::mimeType(), ItemPath{info.value(QStringLiteral("rootItem")), info.value(QStringLiteral("childItem")),
                                                 info.value(QStringLiteral("ItemName")), std::nullopt}
                                            .encode());
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    // Waits here until the drop or the cancel, while events go on being handled. The result is not
    // looked at, so a completed move takes no row out of this table, as the item view's own
    // startDrag would do. Any change to the project has to come from the receiver of the drop.
    drag->exec(Qt::MoveAction);
}

// ============================================================================
// The catalogue
// ============================================================================

// Every title and text is a source text in the translation context "MainPanel".
#define VLM_TR(text) QT_TRANSLATE_NOOP("MainPanel", text)

namespace {

// The columns are object name, title, parent and icon. The parent "menubar" is resolved by
// windowField, while the tables below name a menu from menuContainer. Row order is the order in
// the bar. setqss does not walk this table, so an icon named here would not be shown.
constexpr MenuRow kMenuBarMenu[] = {
    {"menuFile", VLM_TR("File"), "menubar", nullptr},
    {"menuEdit", VLM_TR("Edit"), "menubar", nullptr},
    {"menuData", VLM_TR("Data"), "menubar", nullptr},
    {"menuPlot", VLM_TR("Plot"), "menubar", nullptr},
    {"menuAnalysis", VLM_TR("Analysis"), "menubar", nullptr},
    {"menuView", VLM_TR("View"), "menubar", nullptr},
    {"menuTool", VLM_TR("Tool"), "menubar", nullptr},
    {"menuHelp", VLM_TR("Help"), "menubar", nullptr},
};

// These menus hang under a top-level menu, which has to exist when addallmenu reaches this table.
// They also come before the plain actions of the same menu, because all menus are made before any
// action.
constexpr MenuRow kMenuBarSubmenus[] = {
    {"menuAppearance", VLM_TR("Apperarance"), "menuView", "theme"},
    {"menuWindowstyle", VLM_TR("Windowstyle"), "menuView", "tbicon"},
    {"menuLanguage", VLM_TR("Language"), "menuView", "language"},
};

// Serves twice: as submenus of the Plot menu and, in the same order, as the buttons of the
// FigureGroup tool bar. A row added here appears in both places.
constexpr MenuRow kMenuFigGroupMenu[] = {
    {"menulinefig", VLM_TR("Line Plot"), "menuPlot", "line"},
    {"menulpiefig", VLM_TR("Pie and polar"), "menuPlot", "PieChart"},
    {"menuscatterchart", VLM_TR("Scatter Plot"), "menuPlot", "scatter"},
    {"menubarplot", VLM_TR("Bar Plot"), "menuPlot", "bar"},
    {"menudispplot", VLM_TR("Distributions Plot"), "menuPlot", "histogram"},
    {"menumeshplot", VLM_TR("Heatmap plot"), "menuPlot", "colormesh"},
    {"menusnsplot", VLM_TR("SNS plot"), "menuPlot", "statdischart"},
    {"menufreqplot", VLM_TR("Frequency Plot"), "menuPlot", "psd"},
    {"menu3dplot", VLM_TR("3D plot"), "menuPlot", "surface3d"},
};

// Rows added here become submenus of the menu their parent names.
constexpr std::span<const MenuRow> kMenuAnalysisMenu{};

// The columns are object name, text, menu, checkable, callback, icon and shortcut. Many rows share
// one callback, which is handed only the checked flag, so the figure that was picked is not among
// its arguments. Each row also becomes a button of the AllFigure tool bar, in this order. A menu
// name that is not in the menu tables raises KeyError while the window is built.
constexpr ActionRow kFigAction[] = {
    {"actioncustomplot", VLM_TR("Custom Plot"), "menuPlot", false, "allfigureentry", "custompicture", nullptr},
    {"actionLineChart", VLM_TR("Line"), "menulinefig", false, "allfigureentry", "line", nullptr},
    {"actionLineyoffset", VLM_TR("Stacked Line Y offset"), "menulinefig", false, "allfigureentry", "lineyoffset", nullptr},
    {"actionStackChart", VLM_TR("Stack Plot"), "menulinefig", false, "allfigureentry", "stackchart", nullptr},
    {"actionStemChart", VLM_TR("Stem Plot"), "menulinefig", false, "allfigureentry", "stemchart", nullptr},
    {"actionPieChart", VLM_TR("Pie"), "menulpiefig", false, "allfigureentry", "PieChart", nullptr},
    {"actionLinetwinxy", VLM_TR("Line twinxy"), "menulinefig", false, "allfigureentry", "linetwin", nullptr},
    {"actionLineSharedX", VLM_TR("Line shareX"), "menulinefig", false, "allfigureentry", "linesharedx", nullptr},
    {"actionLineShadeError", VLM_TR("Error Band"), "menulinefig", false, "allfigureentry", "linefill", nullptr},
    {"actionLineWithHstg", VLM_TR("Line + Hist"), "menulinefig", false, "allfigureentry", "linehist", nullptr},
    {"actionstatregchart", VLM_TR("Regression Plot"), "menulinefig", false, "allfigureentry", "regplot", nullptr},
    {"actionScattering", VLM_TR("Scatter"), "menuscatterchart", false, "allfigureentry", "scatter", nullptr},
    {"actionScatterkde", VLM_TR("Scatter+Colormap+Bubble"), "menuscatterchart", false, "allfigureentry", "scdensity", nullptr},
    {"actionScatterlabel", VLM_TR("Scatter + Label"), "menuscatterchart", false, "allfigureentry", "sclabel", nullptr},
    {"actionScHist", VLM_TR("Scatter + Histogram"), "menuscatterchart", false, "allfigureentry", "schist", nullptr},
    {"actionScatterDist", VLM_TR("Scatter+kde+Histogram"), "menuscatterchart", false, "allfigureentry", "sckdehist", nullptr},
    {"actionConfidenceellipseChart", VLM_TR("Scatter+ConfidenceEllipse"), "menuscatterchart", false, "allfigureentry",
     "corrplot", nullptr},
    {"actionBarPlot", VLM_TR("Column"), "menubarplot", false, "allfigureentry", "bar", nullptr},
    {"actionBarhChart", VLM_TR("Bar"), "menubarplot", false, "allfigureentry", "barh", nullptr},
    {"actionBarstackChart", VLM_TR("Stacked Column"), "menubarplot", false, "allfigureentry", "barstack", nullptr},
    {"actionBarhstackChart", VLM_TR("Stacked Bar"), "menubarplot", false, "allfigureentry", "barhstack", nullptr},
    {"actionHistoChart", VLM_TR("Histogram"), "menudispplot", false, "allfigureentry", "histogram", nullptr},
    {"actionHistweightsPlot", VLM_TR("HistogramWeighted"), "menudispplot", false, "allfigureentry", "histogram", nullptr},
    {"actionKdeChart", VLM_TR("KdeChart"), "menudispplot", false, "allfigureentry", "kde", nullptr},
    {"actionViolinChart", VLM_TR("ViolinChart"), "menudispplot", false, "allfigureentry", "violin", nullptr},
    {"actionBoxChart", VLM_TR("BoxChart"), "menudispplot", false, "allfigureentry", "boxchart", nullptr},
    {"actionEventChart", VLM_TR("EventChart"), "menudispplot", false, "allfigureentry", "eventchart", nullptr},
    {"actionFrameHstg", VLM_TR("hist frame"), "menudispplot", false, "allfigureentry", "framehstg", nullptr},
    {"actionHist2d", VLM_TR("Hist2D"), "menudispplot", false, "allfigureentry", "hist2d", nullptr},
    {"actionPcolorMesh", VLM_TR("PcolorMesh"), "menumeshplot", false, "allfigureentry", "colormesh", nullptr},
    {"actionHeatmap", VLM_TR("Heatmap"), "menumeshplot", false, "allfigureentry", "heatmap", nullptr},
    {"actionImshow", VLM_TR("Image show"), "menumeshplot", false, "allfigureentry", "imshow", nullptr},
    {"actionContour", VLM_TR("Contour"), "menumeshplot", false, "allfigureentry", "contour", nullptr},
    {"actionContourfill", VLM_TR("Contour fill"), "menumeshplot", false, "allfigureentry", "contourf", nullptr},
    {"actionsnsdisp", VLM_TR("distributions"), "menusnsplot", false, "allfigureentry", "statdischart", nullptr},
    {"actionsnsviolin", VLM_TR("SNS_violinchart"), "menusnsplot", false, "allfigureentry", "statviolinchart", nullptr},
    {"actionsnspair", VLM_TR("PairPlot"), "menusnsplot", false, "allfigureentry", nullptr, nullptr},
    {"actiondrawpsd", VLM_TR("psd plot"), "menufreqplot", false, "freqfigureentry", nullptr, nullptr},
    {"action3dLine", VLM_TR("Line 3D"), "menu3dplot", false, "all3dfigureentry", "line3D", nullptr},
    {"action3dScatter", VLM_TR("Scatter 3D"), "menu3dplot", false, "all3dfigureentry", "scatter3d", nullptr},
    {"action3dwireframe", VLM_TR("Wireframe 3D"), "menu3dplot", false, "all3dfigureentry", "wireframe", nullptr},
    {"action3dsurface", VLM_TR("Surface 3D"), "menu3dplot", false, "all3dfigureentry", "surface3d", nullptr},
    {"actionBar3D", VLM_TR("Bar3D"), "menu3dplot", false, "all3dfigureentry", "bar3dplot", nullptr},
};

// One separator row serves every separator place of the File menu.
constexpr ActionRow kFileSeparator = {nullptr, nullptr, "menuFile", false, nullptr, nullptr, nullptr};

// Rows are added to the menu one after the other, so a separator shows exactly where its row
// stands. actionopenRecent has no callback: the action exists and can be found by name, but
// addoneAction connects nothing to it and does not report it as unresolved.
constexpr ActionRow kFileAction[] = {
    {"actionnewpj", VLM_TR("New Project"), "menuFile", false, "projectclear", "new", "ctrl+N"},
    {"actionopenpj", VLM_TR("Open Project"), "menuFile", false, "loadproject", "open-file", "ctrl+O"},
    {"actionSave", VLM_TR("Save Project"), "menuFile", false, "saveproject", "save-file-option", "ctrl+S"},
    {"actionSaveas", VLM_TR("Save Project as"), "menuFile", false, "saveproject", "save-as", nullptr},
    {"actionopenRecent", VLM_TR("Recent Project"), "menuFile", false, nullptr, "recent", nullptr},
    kFileSeparator,
    {"actionNewFolder", VLM_TR("New Folder"), "menuFile", false, "addnewFolder", "new", nullptr},
    {"actionExportResult", VLM_TR("Export Results"), "menuFile", false, "exportResult", "export", nullptr},
    {"actionExportFigure", VLM_TR("Export Figure"), "menuFile", false, "exportFigure", "exportfig", nullptr},
    kFileSeparator,
    {"actiongc", VLM_TR("auto gc"), "menuFile", false, "gcauto", "reflash", nullptr},
    {"actionExit", VLM_TR("Exit"), "menuFile", false, "close", "exit", nullptr},
    kFileSeparator,
};

constexpr ActionRow kDataAction[] = {
    {"actionNewTable", VLM_TR("New Table"), "menuData", false, "createNewTable", "newsheet", nullptr},
    {"actionOpenDataTable", VLM_TR("Open Table"), "menuData", false, "alldatatableEntrance", "show-table", nullptr},
    {"actionOpenDataFig", VLM_TR("View Data"), "menuData", false, "allentranceOfrawdatafig", "lineview", nullptr},
    {"actionImportData", VLM_TR("Import Data"), "menuData", false, "allfileEntrance", "import", nullptr},
    {"actionMergeresult", VLM_TR("Merge Result"), "menuData", false, "mergeresult", "merge_fill", nullptr},
};

// Besides filling the Analysis menu, each row gives a button of the Analysis tool bar. showNPTB
// finds the nanopore entry by its object name, so renaming that row means changing the name there
// as well.
constexpr ActionRow kAnalysisAction[] = {
    {"actioncurvefit", VLM_TR("Currve Fitting"), "menuAnalysis", false, "curvefitting", "func", nullptr},
    {"actioncluster", VLM_TR("Cluster"), "menuAnalysis", false, "cluster", "cluster", nullptr},
    {"actiondaravevevidazod", VLM_TR("Nanopore ToolBox"), "menuAnalysis", false, "openmanualsignalanalysiswidgetV2",
     "nanopore", nullptr},
};

// The two window-style rows share one object name; the register keeps the second.
// Their texts are the values the setting stores, so they are never translated.
constexpr ActionRow kToolWidAction[] = {
    {"actionwinstyle1", "default", "menuWindowstyle", false, "setwindowstle", nullptr, nullptr},
    {"actionwinstyle1", "frameless", "menuWindowstyle", false, "setwindowstle", nullptr, nullptr},
    {"actionCascade", VLM_TR("Cascade Show"), "menuView", false, "showsubwindow", "cascade", nullptr},
    {"actionTilesub", VLM_TR("TileSub Show"), "menuView", false, "showsubwindow", "Tiles", nullptr},
    {"actionShowMin", VLM_TR("Minimized Show"), "menuView", false, "showsubwindow", "showmin", nullptr},
    {"actionShowNormal", VLM_TR("Normal Show"), "menuView", false, "showsubwindow", "shownormal", nullptr},
    {"actionChinese", VLM_TR("Chinese"), "menuLanguage", false, "_toChinese", nullptr, nullptr},
    {"actionEnglish", VLM_TR("English"), "menuLanguage", false, "_toEnglish", nullptr, nullptr},
    {"actionSetpltstyle", VLM_TR("Set Plot Style"), "menuTool", false, "setpltstyle", nullptr, nullptr},
    {"actionopentestmodel", VLM_TR("Open Test Model"), "menuTool", false, "opentestmodel", nullptr, nullptr},
    {"actionIPythonereset", VLM_TR("Restart IpythonKernel"), "menuTool", false, "openIPython", "iPython", nullptr},
    {"actionHelp", VLM_TR("Help"), "menuHelp", false, "vlmhelp", "help", nullptr},
    {"actioncheckupdate", VLM_TR("Update"), "menuHelp", false, "checkupdate", nullptr, nullptr},
    {"actionAbout", VLM_TR("About"), "menuHelp", false, "about", "about", nullptr},
};

// A null menu name means that the action is made and registered but put into no menu. It can then
// be fetched from actionContainer by its object name. Texts, icons and callbacks are handled as
// for the visible rows.
constexpr ActionRow kHiddenActions[] = {
    {"actionimportfile", VLM_TR("ImportFile"), nullptr, false, "loadfile", "import", nullptr},
    {"actionImportTable", VLM_TR("Import Table"), nullptr, false, "importResult", "import", nullptr},
    {"actionViewfittedSignal", VLM_TR("View fitted Signal"), nullptr, false, "viewfittedSignal", "line", nullptr},
    {"actionDropfittedSignal", VLM_TR("Drop fitted Signal"), nullptr, false, "dropfitdata", nullptr, nullptr},
    {"actionToCSV", VLM_TR("To CSV"), nullptr, false, "exportResult", "csv", nullptr},
    {"actionToExcel", VLM_TR("To Excel"), nullptr, false, "exportResult", "Excel", nullptr},
    {"actionToMatlabfile", VLM_TR("To Matlab file"), nullptr, false, "exportResult", "E-matlab", nullptr},
    {"actionToVlmTable", VLM_TR("To VlmTable"), nullptr, false, "exportResult", "Excel", nullptr},
    {"actionImportVLMfig", VLM_TR("Import VLMfig"), nullptr, false, "importVLMfig", "import", nullptr},
    {"actionImportVLMfigfolder", VLM_TR("Import Figure Folder"), nullptr, false, "importvlmfigfolder", "import", nullptr},
    {"actionDeleteCurrent", VLM_TR("DeleteCurrent"), nullptr, false, "deletedata", "delete", nullptr},
    {"actionDeleteChecked", VLM_TR("DeleteChecked"), nullptr, false, "deletecheckeddata", "delete_selected", nullptr},
    {"actionDeleteAll", VLM_TR("DeleteAll"), nullptr, false, "deletealldata", "deleteall", nullptr},
    {"actionDeleteFolder", VLM_TR("DeleteFolder"), nullptr, false, "deleteFolder", "delete_selected", nullptr},
    {"actionDeleteAllFolder", VLM_TR("DeleteAllFolder"), nullptr, false, "projectclear", "delete", nullptr},
    {"actionExpandAall", VLM_TR("ExpandAall"), nullptr, false, "expandall", "expand", nullptr},
    {"actionCollapseAll", VLM_TR("CollapseAll"), nullptr, false, "collapseAll", "collapse", nullptr},
    {"actionExportTableFolder", VLM_TR("Export Table Folder"), nullptr, false, "exporttablefolder", "Excel", nullptr},
    {"actionExportFigureFolder", VLM_TR("Export Figure Folder"), nullptr, false, "exportFigureFolder", "exportfig", nullptr},
    {"actionTovlmdata", VLM_TR("Export Data Folder"), nullptr, false, "exportDatafolder", "Excel", nullptr},
    {"actionMergedata", VLM_TR("Merge Data"), nullptr, false, "mergedata", "merge_fill", nullptr},
};

#undef VLM_TR

// The roster: the five visible tables end to end, in this order.
const std::vector<ActionRow> &roster()
{
    // Joined on the first call and kept until the process ends, so the span returned by actions()
    // stays valid. The order matters where object names repeat: of the two actionwinstyle1 rows,
    // the later one ends up in actionContainer.
    static const std::vector<ActionRow> rows = [] {
        std::vector<ActionRow> all;
        for (std::span<const ActionRow> table :
             {std::span<const ActionRow>(kFileAction), std::span<const ActionRow>(kDataAction),
              std::span<const ActionRow>(kFigAction), std::span<const ActionRow>(kAnalysisAction),
              std::span<const ActionRow>(kToolWidAction)})
            all.insert(all.end(), table.begin(), table.end());
        return all;
    }();
    return rows;
}

// Every walk of the actions: the roster, then the hidden actions.
template <class F>
void forEachActionRow(F &&f)
{
    for (const ActionRow &row : roster())
        f(row);
    for (const ActionRow &row : kHiddenActions)
        f(row);
}

// The tool bars' fixed contents, by object name.
const char *const kDataFileTools[] = {"actionImportData", "actionOpenDataTable", "actionOpenDataFig", "actionMergeresult",
                                      "actionExportResult", "actionExportFigure", "actiongc", "actionSave"};
// The names must match object names in the action tables exactly. The constructor looks each one
// up and throws KeyError for a name it cannot find, so a mistyped or removed entry shows at the
// first start.
const char *const kFrequentPlotTools[] = {"actioncustomplot", "actionLineChart", "actionHistoChart", "actionLineShadeError",
                                          "actionScattering", "actionScatterkde", "actionHist2d", "actionPcolorMesh",
                                          "actionContour", "actionScHist", "actionBarPlot"};
const char *const kMdiWindowTools[] = {"actionCascade", "actionTilesub", "actionShowMin", "actionShowNormal"};

} // namespace

const QMainWindow::DockOptions MainPanel::DOCKOPTIONS =
    QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks | QMainWindow::AnimatedDocks
    | QMainWindow::GroupedDragging;

// This and the following accessors return views of constant tables with static storage, not
// copies. A caller may keep the span, but cannot change a row through it.
std::span<const MenuRow> MainPanel::menuBarmenu() { return kMenuBarMenu; }
std::span<const MenuRow> MainPanel::menuBarsubmenus() { return kMenuBarSubmenus; }
std::span<const MenuRow> MainPanel::menufiggroupmenu() { return kMenuFigGroupMenu; }
std::span<const MenuRow> MainPanel::menuanalysismenu() { return kMenuAnalysisMenu; }
std::span<const ActionRow> MainPanel::figaction() { return kFigAction; }
std::span<const ActionRow> MainPanel::fileaction() { return kFileAction; }
std::span<const ActionRow> MainPanel::dataaction() { return kDataAction; }
std::span<const ActionRow> MainPanel::analysisaction() { return kAnalysisAction; }
std::span<const ActionRow> MainPanel::toolwidaction() { return kToolWidAction; }
std::span<const ActionRow> MainPanel::actions() { return roster(); }
std::span<const ActionRow> MainPanel::hiddenactions() { return kHiddenActions; }

// These names have to agree with the ones inserted in registerShellCallbacks. The two console
// entries are registered there as well, but are listed apart in consoleCallbackNames.
QStringList MainPanel::shellCallbackNames()
{
    return {QStringLiteral("showsubwindow"), QStringLiteral("expandall"),    QStringLiteral("collapseAll"),
            QStringLiteral("setwindowstle"), QStringLiteral("setpltstyle"),  QStringLiteral("vlmhelp"),
            QStringLiteral("checkupdate"),   QStringLiteral("about"),        QStringLiteral("close")};
}

// The names the action tables expect from the callback table given to the constructor. A name used
// by an action but not supplied does not stop the start: the action is left unconnected and the
// name is logged.
QStringList MainPanel::controllerCallbackNames()
{
    return {
        // File menu.
        QStringLiteral("projectclear"), QStringLiteral("loadproject"), QStringLiteral("saveproject"),
        QStringLiteral("addnewFolder"), QStringLiteral("exportResult"), QStringLiteral("exportFigure"),
        QStringLiteral("gcauto"),
        // Data and Analysis menus.
        QStringLiteral("createNewTable"), QStringLiteral("alldatatableEntrance"), QStringLiteral("allentranceOfrawdatafig"),
        QStringLiteral("allfileEntrance"), QStringLiteral("mergeresult"), QStringLiteral("curvefitting"),
        QStringLiteral("cluster"), QStringLiteral("openmanualsignalanalysiswidgetV2"),
        // Plot menu.
        QStringLiteral("allfigureentry"), QStringLiteral("freqfigureentry"), QStringLiteral("all3dfigureentry"),
        // Language menu.
        QStringLiteral("_toChinese"), QStringLiteral("_toEnglish"),
        // Context menus of the folder tree and the item table.
        QStringLiteral("loadfile"), QStringLiteral("importResult"), QStringLiteral("viewfittedSignal"),
        QStringLiteral("dropfitdata"), QStringLiteral("importVLMfig"), QStringLiteral("importvlmfigfolder"),
        QStringLiteral("deletedata"), QStringLiteral("deletecheckeddata"), QStringLiteral("deletealldata"),
        QStringLiteral("deleteFolder"), QStringLiteral("exporttablefolder"), QStringLiteral("exportFigureFolder"),
        QStringLiteral("exportDatafolder"), QStringLiteral("mergedata")};
}

QStringList MainPanel::consoleCallbackNames() { return {QStringLiteral("openIPython"), QStringLiteral("opentestmodel")}; }

// ============================================================================
// Construction
// ============================================================================

MainPanel::MainPanel(CallbackTable controllerSlots, const WindowBase &base) : theme(vlmtheme()), base_(base)
{
    initResources();
    // Held as a replaceable function so that the help and update commands do not depend on a real
    // browser. It returns false when nothing could be started, and both callers then show the
    // address in a message.
    openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };

    // The window class chosen for the process.
    if (base_.frameless) {
        // window_ and host_ are two views of one object: the Qt window and the event interface.
        // host_ is therefore usable only as long as window_ is not null, which is what the
        // destructor tests before it calls detach.
        auto *w = new detail::ShellWindow<VLMFramelessWindow>(this);
        window_ = w;
        host_ = w;
    } else {
        auto *w = new detail::ShellWindow<QMainWindow>(this);
        window_ = w;
        host_ = w;
    }
    // No title entry yet: the form sets the title through Qt's own setter.
    labelmenul_ = nullptr;
    try {
        // The form.
        setupUi(window_);

        // Settings: read here, applied by update_theme_event and the figures.
        Record *matplotlib = baseconfig().section(QStringLiteral("matplotlib"));
        // The settings must hold both the matplotlib and the General section. A missing one ends
        // the construction with KeyError; update_theme_event is more lenient and creates General
        // when it is absent.
        if (!matplotlib)
            throw KeyError(QStringLiteral("matplotlib"));
        pltstyle = matplotlib->at(QStringLiteral("pltstyle"));
        Record *general = baseconfig().section(QStringLiteral("General"));
        if (!general)
            throw KeyError(QStringLiteral("General"));
        theme.style = general->at(QStringLiteral("theme")).asString();
        // Windows of their own take the theme when they are shown.
        if (qApp)
            qApp->installEventFilter(this);

        // Sub-windows cycle in the order they were last active.
        mdiMain->setActivationOrder(QMdiArea::ActivationHistoryOrder);
        windowRegistry = new WindowRegistry(mdiMain, window_);

        statusbar = new VlmStatusbar(window_);
        statusbar->setObjectName(QStringLiteral("statusbar"));
        window_->setStatusBar(statusbar);

        // The menu bar of the window class's pair.
        if (base_.frameless)
            menubar = new FramelessMenuBar(window_);
        else
            menubar = new VLMMeauBar(window_);
        menubar->setObjectName(QStringLiteral("menubar"));
        window_->setMenuBar(menubar);

        // Nested, tabbed (not forced), animated and grouped docking.
        window_->setDockOptions(DOCKOPTIONS);

        // The icon; after the menu bar, which the frameless window shows it in.
        const QString icon = QStringLiteral(":/blue/velmora.ico");
        if (base_.windowstyle == u"default")
            window_->setWindowIcon(QIcon(icon));
        else
            setWindowIconPath(window_, icon);

        // Menus and the theme entries.
        actionContainer.clear();
        menuContainer.clear();
        // The order is fixed: add_menu_theme needs menuAppearance, which is made here, and a
        // missing menu would arrive there as null and raise KeyError. The title entry follows
        // because it has to stand after the last top-level menu.
        addallmenu();
        add_menu_theme(menuContainer.value(QStringLiteral("menuAppearance")));

        // The title entry, after the last top-level menu.
        if (base_.windowstyle != u"default") {
            // A disabled entry shows its text but cannot be triggered. setWindowTitle writes every
            // later title into it as well. The test is on windowstyle and not on the window class,
            // so the entry also appears in a plain window whose stored style is "frameless".
            auto *label = new VLMAction(window_);
            label->setEnabled(false);
            label->setObjectName(QStringLiteral("labelmenu"));
            label->setText(QStringLiteral("Velmora"));
            menubar->addAction(label);
            labelmenul_ = label;
        } else {
            labelmenul_ = nullptr;
        }

        // Actions, with every callback registered by now.
        registerShellCallbacks();
        // Inserted after the shell's own callbacks, so an entry under the same name replaces the
        // shell's. The table was taken by value, which is why its functions can be moved out here.
        for (auto &[name, fn] : controllerSlots)
            callbacks_.insert(name, std::move(fn));
        // Each action looks its callback up once, here, and keeps a copy. A function put into
        // callbacks_ after this call would not reach the actions that already exist.
        addallActions();

        window_->resize(1366, 768);
        tabTree->setCurrentIndex(0);

        // The folder tree above the item table in the Project Explorer splitter.
        treeWidget_PE = new myTreeWidget(splitter_2);
        treeWidget_PE->setObjectName(QStringLiteral("treeWidget_PE"));
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        policy.setHorizontalStretch(0);
        policy.setVerticalStretch(0);
        policy.setHeightForWidth(treeWidget_PE->sizePolicy().hasHeightForWidth());
        treeWidget_PE->setSizePolicy(policy);
        treeWidget_PE->setContextMenuPolicy(Qt::CustomContextMenu);
        treeWidget_PE->setFrameShape(QFrame::Panel);
        treeWidget_PE->setFrameShadow(QFrame::Raised);
        treeWidget_PE->setLineWidth(0);
        splitter_2->setContentsMargins(0, 0, 0, 0);
        splitter_2->addWidget(treeWidget_PE);
        tableWidget_PE = new myTableView(splitter_2);
        tableWidget_PE->setObjectName(QStringLiteral("tableWidget_PE"));
        tableWidget_PE->setFrameShadow(QFrame::Raised);
        tableWidget_PE->setGridStyle(Qt::DashLine);
        // Made with the default box, 20 by 20 pixels flush left in the first section. The table
        // takes over the ownership with setHorizontalHeader. The resize modes further down are set
        // on the header itself and so have to follow this replacement.
        header = new CheckBoxHeader();
        tableWidget_PE->setHorizontalHeader(header);
        splitter_2->addWidget(tableWidget_PE);

        // Tool bars, in this order within their areas.
        toolBar1 = addnewtoolbar(QStringLiteral("DataFile"), Qt::TopToolBarArea);
        toolBar2 = addnewtoolbar(QStringLiteral("FrequentlyPlot"), Qt::TopToolBarArea);
        toolBar3 = addnewtoolbar(QStringLiteral("MdiWindow"), Qt::TopToolBarArea);
        toolBar4 = addnewtoolbar(QStringLiteral("AllFigure"), Qt::BottomToolBarArea);
        toolBar5 = addnewtoolbar(QStringLiteral("FigureGroup"), Qt::BottomToolBarArea);
        toolBar6 = addnewtoolbar(QStringLiteral("Analysis"), Qt::TopToolBarArea);

        // Their contents, looked up, never created.
        auto registered = [this](const QString &key) -> VLMAction * {
            // Uses constFind because a plain value() would give a null pointer for an unknown name
            // and hide the mistake until the tool bar is used. The KeyError names the missing
            // entry.
            const auto it = actionContainer.constFind(key);
            if (it == actionContainer.constEnd())
                throw KeyError(key);
            return *it;
        };
        for (const char *key : kDataFileTools)
            toolBar1->addAction(registered(QString::fromLatin1(key)));
        for (const char *key : kFrequentPlotTools)
            toolBar2->addAction(registered(QString::fromLatin1(key)));
        for (const char *key : kMdiWindowTools)
            toolBar3->addAction(registered(QString::fromLatin1(key)));
        for (const ActionRow &row : kFigAction)
            toolBar4->addAction(registered(QString::fromLatin1(row.obname)));
        for (const ActionRow &row : kAnalysisAction)
            toolBar6->addAction(registered(QString::fromLatin1(row.obname)));
        for (const MenuRow &row : kMenuFigGroupMenu) {
            const auto it = menuContainer.constFind(QString::fromLatin1(row.obname));
            if (it == menuContainer.constEnd())
                throw KeyError(QString::fromLatin1(row.obname));
            // Adding the menu's action makes the tool bar create the button for it. The popup mode
            // can therefore be set only afterwards, on the buttons found as its children.
            toolBar5->addAction((*it)->menuAction());
        }

        // A group button opens its menu at once; the full figure bar starts hidden.
        for (QToolButton *button : toolBar5->findChildren<QToolButton *>())
            button->setPopupMode(QToolButton::InstantPopup);
        toolBar4->hide();

        // Tree, table and document area.
        treeWidget_PE->setColumnCount(1);
        tableWidget_PE->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        tableWidget_PE->horizontalHeader()->setStretchLastSection(true);
        tableWidget_PE->setContextMenuPolicy(Qt::CustomContextMenu);
        tableWidget_PE->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Whole rows and one at a time: currentRow takes the first selected index for the row and
        // depends on both settings.
        tableWidget_PE->setSelectionMode(QAbstractItemView::SingleSelection);
        treeRoot.clear();
        mdiMain->setContextMenuPolicy(Qt::CustomContextMenu);

        // The Log page shows the log file of this run. The form leaves the page
        // disabled, which greys its text and stops it from scrolling; it is enabled,
        // and the browser stays read-only.
        tab_3->setEnabled(true);
        logtextBrowser->setReadOnly(true);
        // tabBarClicked is sent for every click on a tab, also on the page that is already open. A
        // second click on the Log tab therefore reads the file again, which a signal for a changed
        // page would not do.
        connect(tabTree, &QTabWidget::tabBarClicked, this, &MainPanel::updatelog);

        // The console dock starts hidden, its path field showing the working folder.
        dockWidget->hide();
        lineEdit_ipcwd->setReadOnly(true);
        lineEdit_ipcwd->setText(QDir::toNativeSeparators(QDir::currentPath()));
        ipythonqt = nullptr;
        // Wraps each slot in guard, so an exception ends in the log and in a message instead of
        // travelling through Qt's event handling. The name is used in the log line only.
        auto button = [this](QAbstractButton *b, const char *name, void (MainPanel::*slot)()) {
            connect(b, &QAbstractButton::clicked, this, [this, name, slot] { guard(QString::fromLatin1(name), [this, slot] { (this->*slot)(); }); });
        };
        button(pbt_ipythonopen, "startipythgon", &MainPanel::startipythgon);
        button(pbt_ipythonclose, "closeipython", &MainPanel::closeipython);
        button(pbt_ipythonrestart, "restartipython", &MainPanel::restartipython);
        button(tb_cwd, "setipythoncwd", &MainPanel::setipythoncwd);
    } catch (...) {
        // A destructor does not run for an object whose constructor throws, so the window has to
        // be removed here. Detaching comes first so that the window's teardown cannot call into
        // the unfinished panel. Menus, bars and actions are children of the window and go with it.
        host_->detach();
        delete window_.data();
        throw;
    }
    logUnresolvedCallbacks();
}

MainPanel::~MainPanel()
{
    // Pending update requests must not answer into a shell that is going away.
    if (nam_) {
        // Replies are children of the manager that made them, so this finds the pending ones. They
        // are disconnected before the abort because abort() emits finished at once, which would
        // run the completion function on a panel that is being destroyed.
        for (QNetworkReply *reply : nam_->findChildren<QNetworkReply *>()) {
            disconnect(reply, nullptr, this, nullptr);
            reply->abort();
        }
    }
    // The window may already be gone (someone deleted it on close): then so is its host.
    if (window_) {
        // Once detached, the window no longer calls the panel, whatever events its deletion
        // brings. The order must not be turned round.
        host_->detach();
        delete window_.data();
    }
}

QString MainPanel::translate(const char *context, const char *source) const
{
    return QCoreApplication::translate(context, source);
}

void MainPanel::registerShellCallbacks()
{
    // The functions ignore the checked flag. showsubwindow and setwindowstle ask sender() which
    // action was triggered, so they work only when they are called through the connection made in
    // addoneAction.
    callbacks_.insert(QStringLiteral("showsubwindow"), [this](bool) { showsubwindow(); });
    callbacks_.insert(QStringLiteral("expandall"), [this](bool) { expandall(); });
    callbacks_.insert(QStringLiteral("collapseAll"), [this](bool) { collapseAll(); });
    callbacks_.insert(QStringLiteral("setwindowstle"), [this](bool) { setwindowstle(); });
    callbacks_.insert(QStringLiteral("setpltstyle"), [this](bool) { setpltstyle(); });
    callbacks_.insert(QStringLiteral("vlmhelp"), [this](bool) { vlmhelp(); });
    callbacks_.insert(QStringLiteral("checkupdate"), [this](bool) { checkupdate(); });
    callbacks_.insert(QStringLiteral("about"), [this](bool) { about(); });
    // Closes the window, not the panel: the close event then comes back through ShellWindow to
    // closeEvent, where it can still be refused.
    callbacks_.insert(QStringLiteral("close"), [this](bool) { window_->close(); });
    callbacks_.insert(QStringLiteral("openIPython"), [this](bool) { openIPython(); });
    callbacks_.insert(QStringLiteral("opentestmodel"), [this](bool) {
        guard(QStringLiteral("opentestmodel"), [this] { opentestmodel(); });
    });
}

void MainPanel::logUnresolvedCallbacks() const
{
    // addoneAction collects the names, each one once, so several actions that share the callback
    // exportResult give a single entry. Called at the end of the constructor, this puts all of
    // them into one log line.
    if (unresolved_.isEmpty())
        return;
    qCWarning(logger).noquote() << "actions left unconnected, no slot registered for:" << unresolved_.join(QStringLiteral(", "));
}

// Hands the event straight back: baseCloseEvent asks the host, and the host calls the window
// class's own handler. Code that wants to refuse a close has to act before this step.
// keyPressEvent takes the same path.
void MainPanel::closeEvent(QCloseEvent *event) { baseCloseEvent(event); }

void MainPanel::keyPressEvent(QKeyEvent *event) { baseKeyPressEvent(event); }

void MainPanel::baseCloseEvent(QCloseEvent *event) { host_->baseCloseEvent(event); }

void MainPanel::baseKeyPressEvent(QKeyEvent *event) { host_->baseKeyPressEvent(event); }

// ============================================================================
// Menus, actions and tool bars
// ============================================================================

QWidget *MainPanel::windowField(const QString &name) const
{
    // Resolves the parent column of the top-level menu rows. "menubar" is the one name known, and
    // another name is a mistake in the table that ends the construction with AttributeError.
    if (name == u"menubar")
        return menubar;
    throw AttributeError(QStringLiteral("the main window has no field '%1'").arg(name));
}

VLMMenu *MainPanel::addmenu(const QString &obname, const QString &title, QWidget *uppermenu)
{
    // The upper menu or bar is the Qt parent, so it deletes this menu with itself. The title set
    // below is the untranslated source text; resetText puts in the translation.
    auto *menu = new VLMMenu(uppermenu);
    menu->setObjectName(obname);
    menu->setTitle(title);
    menuContainer.insert(obname, menu);
    uppermenu->addAction(menu->menuAction());
    return menu;
}

void MainPanel::addallmenu()
{
    for (const MenuRow &row : kMenuBarMenu)
        addmenu(QString::fromUtf8(row.obname), QString::fromUtf8(row.title), windowField(QString::fromUtf8(row.parent)));
    // Every addmenu call adds to menuContainer, so a row may hang under any menu made before it,
    // from an earlier table or higher up in its own. A row that names a parent made later raises
    // KeyError.
    for (std::span<const MenuRow> table : {menuBarsubmenus(), menufiggroupmenu(), menuanalysismenu()}) {
        for (const MenuRow &row : table) {
            const QString parent = QString::fromUtf8(row.parent);
            const auto it = menuContainer.constFind(parent);
            if (it == menuContainer.constEnd())
                throw KeyError(parent);
            addmenu(QString::fromUtf8(row.obname), QString::fromUtf8(row.title), *it);
        }
    }
}

void MainPanel::addallActions()
{
    forEachActionRow([this](const ActionRow &row) {
        // A separator has no object name and is not registered, but it still needs an existing
        // menu. It is handled first because the code below turns the object name and the text into
        // strings without testing them for null.
        if (row.isSeparator()) {
            const QString menu = nullableText(row.menu);
            const auto it = menuContainer.constFind(menu);
            if (it == menuContainer.constEnd())
                throw KeyError(menu);
            (*it)->addSeparator();
            return;
        }
        const QString obname = QString::fromUtf8(row.obname);
        VLMAction *action = addoneAction(obname, QString::fromUtf8(row.text), nullableText(row.menu), row.checkable,
                                         nullableText(row.callback), nullableText(row.shortcut));
        // A window-style entry's text is the setting it stores.
        if (row.callback && qstrcmp(row.callback, "setwindowstle") == 0)
            action->setData(QString::fromUtf8(row.text));
        // A repeated object name replaces the earlier entry. Both actionwinstyle1 actions exist in
        // the menu and work, but only the second, "frameless", is found by name. The first is
        // reached through the actions of its menu.
        actionContainer.insert(obname, action);
    });
}

VLMAction *MainPanel::addoneAction(const QString &obname, const QString &text, const QString &menubarName, bool Checkable,
                                   const QString &callbackName, const QString &shortcut)
{
    // The receiving menu is checked first, so a failed call leaves no stray action.
    VLMMenu *menu = nullptr;
    if (!menubarName.isNull()) {
        const auto it = menuContainer.constFind(menubarName);
        if (it == menuContainer.constEnd())
            throw KeyError(menubarName);
        menu = *it;
    }
    // The window is the parent, so the action lives until the window is deleted, whether or not it
    // sits in a menu.
    auto *action = new VLMAction(window_);
    action->setObjectName(obname);
    action->setToolTip(text);
    action->setCheckable(Checkable);
    action->setText(text);
    // Portable text is read the same way in every language, so "ctrl+N" in the table means the
    // same keys everywhere.
    if (!shortcut.isNull())
        action->setShortcut(QKeySequence(shortcut, QKeySequence::PortableText));
    if (!callbackName.isNull()) {
        const auto it = callbacks_.constFind(callbackName);
        // An entry that holds no function is treated like a missing one: it is noted as unresolved
        // and never connected, because calling an empty std::function would throw.
        if (it != callbacks_.constEnd() && *it) {
            const Callback fn = *it;
            // The panel is passed as context object for two reasons. The connection ends with the
            // panel, and sender() called on the panel during the callback returns this action,
            // which showsubwindow and setwindowstle rely on.
            connect(action, &QAction::triggered, this, [fn](bool checked) { fn(checked); });
        } else if (!unresolved_.contains(callbackName)) {
            unresolved_ << callbackName;
        }
    }
    if (menu)
        menu->addAction(action);
    return action;
}

QToolBar *MainPanel::addnewtoolbar(const QString &obname, Qt::ToolBarArea area)
{
    auto *bar = new QToolBar(window_);
    // The object name should be unique and stable, because QMainWindow identifies tool bars by it
    // when it saves and restores its layout. The title shown for the bar is the same, untranslated
    // name.
    bar->setObjectName(obname);
    bar->setWindowTitle(obname);
    bar->setMinimumSize(40, 40);
    window_->addToolBar(area, bar);
    return bar;
}

// Puts all texts into the current language and can be called again after each change, because it
// starts from the source texts and keys and never from what is shown at the moment. Separator rows
// have no object name and are passed over.
void MainPanel::resetText()
{
    forEachActionRow([this](const ActionRow &row) {
        if (!row.obname)
            return;
        VLMAction *action = actionContainer.value(QString::fromUtf8(row.obname));
        if (!action)
            throw KeyError(QString::fromUtf8(row.obname));
        // The actionwinstyle1 object is visited twice, since two rows carry its name. It gets
        // "default" first and "frameless" second, so the text that stays is the right one, and the
        // window-style loop below sets both entries again from their stored keys.
        action->setText(translate("MainPanel", row.text));
        action->setToolTip(translate("MainPanel", row.text));
    });
    for (std::span<const MenuRow> table : {menuBarmenu(), menuBarsubmenus(), menufiggroupmenu()}) {
        for (const MenuRow &row : table) {
            VLMMenu *menu = menuContainer.value(QString::fromUtf8(row.obname));
            if (!menu)
                throw KeyError(QString::fromUtf8(row.obname));
            menu->setTitle(translate("MainPanel", row.title));
        }
    }
    // The names shown for keys: folder tree, theme menu, the item table's header.
    if (treeWidget_PE)
        for (QTreeWidgetItemIterator it(treeWidget_PE); *it; ++it)
            (*it)->setText(0, shownName(keyOf(*it), !(*it)->parent()));
    if (menu_theme_)
        for (QAction *entry : menu_theme_->actions())
            entry->setText(shownSetting(keyOf(entry)));
    if (VLMMenu *styles = menuContainer.value(QStringLiteral("menuWindowstyle")))
        for (QAction *entry : styles->actions())
            entry->setText(shownSetting(keyOf(entry)));
    // The header asks the model for its texts again only when it is told that they changed. The
    // range includes its last section, so with 4 columns it is 0 to 3; with none it would be 0 to
    // -1, and nothing is sent.
    if (QAbstractItemModel *items = tableWidget_PE ? tableWidget_PE->model() : nullptr)
        if (const int columns = items->columnCount(); columns > 0)
            emit items->headerDataChanged(Qt::Horizontal, 0, columns - 1);
}

void MainPanel::setWindowTitle(const QString &text)
{
    // The title names the project and the active item, whose names are free text: Qt
    // takes "[*]" in a window title for the place of its unsaved mark and an "&" in an
    // entry's text for a mnemonic, so "a[*]b.vlm" showed as "ab.vlm" and "Tom&Jerry.vlm"
    // as "TomJerry.vlm" in the title entry. Both are escaped to show as they are.
    window_->setWindowTitle(QString(text).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
    // Null for the default window style and also while the form is being set up, so a title set
    // that early reaches only the window.
    if (labelmenul_)
        labelmenul_->setText(QString(text).replace(u'&', QStringLiteral("&&")));
}

// ============================================================================
// Folder tree and sub-windows
// ============================================================================

QTreeWidgetItem *MainPanel::creatTreeRoot(const QString &rootname)
{
    // Constructed with the tree as parent, the item is appended as a top-level item at once and
    // belongs to the tree. The key goes into the item's data; the text is only its translation.
    auto *item = new QTreeWidgetItem(treeWidget_PE);
    item->setData(0, kKeyRole, rootname);
    item->setText(0, shownName(rootname, true));
    return item;
}

QTreeWidgetItem *MainPanel::creatTreeChild(const QString &nodename)
{
    // Made without a parent, so the caller owns it until it is added to a folder item, as treeInit
    // does with addChild.
    auto *item = new QTreeWidgetItem;
    item->setData(0, kKeyRole, nodename);
    item->setText(0, shownName(nodename, false));
    return item;
}

void MainPanel::treeInit(const FolderTree &newNode)
{
    // clear() deletes all items, which leaves every pointer kept in treeRoot dangling. The loop
    // below therefore resets them before anything else can use them.
    treeWidget_PE->clear();
    // The cleared items are gone: entries of folders that are not rebuilt keep their
    // names only.
    for (TreeFolderEntry &entry : treeRoot) {
        // Example: treeRoot knows Folder1 and Folder2, and the new tree holds only Folder1.
        // Folder2 keeps its entry with a null id and no children, while Folder1 is replaced by a
        // fresh entry below. Code that reads treeRoot has to test id for null.
        entry.id = nullptr;
        entry.subtree.clear();
    }
    for (const FolderNode &folder : newNode) {
        TreeFolderEntry entry;
        entry.id = creatTreeRoot(folder.name);
        for (const QString &group : folder.groups) {
            QTreeWidgetItem *child = creatTreeChild(group);
            entry.id->addChild(child);
            entry.subtree.insert(group, child);
        }
        treeRoot.insert(folder.name, entry);
    }
}

Record MainPanel::getcurrentTreeSelected() const
{
    // Both fields start as null values and are always present, so a caller tests the values and
    // not whether the keys exist. With no current item they are returned like this.
    Record selected{{QStringLiteral("rootitem"), Value()}, {QStringLiteral("childitem"), Value()}};
    const QTreeWidgetItem *item = treeWidget_PE->currentItem();
    if (!item)
        return selected;
    // The decision rests on having children and not on the depth in the tree. A folder with groups
    // fills only rootitem, while a group below it fills both fields. Keys are returned, never the
    // translated texts.
    if (item->childCount() > 0) {
        selected.insert(QStringLiteral("rootitem"), keyOf(item));
    } else {
        if (item->parent())
            selected.insert(QStringLiteral("rootitem"), keyOf(item->parent()));
        selected.insert(QStringLiteral("childitem"), keyOf(item));
    }
    return selected;
}

void MainPanel::expandall() { treeWidget_PE->expandAll(); }

void MainPanel::collapseAll() { treeWidget_PE->collapseAll(); }

void MainPanel::tableshowEnteritem(const QModelIndex &item)
{
    tableWidget_PE->setToolTip(item.data(Qt::DisplayRole).toString());
}

void MainPanel::showsubwindow()
{
    // One function serves four actions and tells them apart by the sender's object name. Called
    // directly, without a signal, it has no sender, the name stays empty and nothing happens.
    const QObject *source = sender();
    const QString name = source ? source->objectName() : QString();
    const QList<QMdiSubWindow *> windows = mdiMain->subWindowList();
    // Hidden windows are left out, because showNormal and showMinimized would make them visible.
    // Minimized windows are not hidden in this sense, so they do take part.
    auto eachVisible = [&windows](auto &&f) {
        for (QMdiSubWindow *w : windows)
            if (!w->isHidden())
                f(w);
    };
    // Minimized and maximized windows return to their normal state first, so that the arrangement
    // that follows works on normal windows.
    if (name == u"actionCascade") {
        eachVisible([](QMdiSubWindow *w) { w->showNormal(); });
        mdiMain->cascadeSubWindows();
    } else if (name == u"actionTilesub") {
        eachVisible([](QMdiSubWindow *w) { w->showNormal(); });
        mdiMain->tileSubWindows();
    } else if (name == u"actionShowMin") {
        eachVisible([](QMdiSubWindow *w) { w->showMinimized(); });
    } else if (name == u"actionShowNormal") {
        eachVisible([](QMdiSubWindow *w) { w->showNormal(); });
    }
}

std::vector<std::pair<QString, SubWindowEntry>> MainPanel::allwindows() const
{
    std::vector<std::pair<QString, SubWindowEntry>> index;
    for (QMdiSubWindow *w : mdiMain->subWindowList()) {
        SubWindowEntry entry;
        entry.window = w;
        if (const DocumentWindow *doc = windowRegistry->documentIn(w)) {
            const ItemPath path = doc->itemPath();
            entry.rootitem = path.folder;
            entry.childitem = path.group;
        }
        const QString title = w->windowTitle();
        // Titles serve as keys and appear once in the result. When two windows have the same
        // title, the later one in the list takes the place of the earlier, at the earlier's
        // position. Windows that hold no document are listed too, but without folder and group.
        auto it = std::find_if(index.begin(), index.end(), [&title](const auto &e) { return e.first == title; });
        if (it != index.end())
            it->second = entry;
        else
            index.emplace_back(title, entry);
    }
    return index;
}

void MainPanel::removeallsubwindows()
{
    // The list is taken once: windows that close meanwhile do not change the walk.
    const QList<QMdiSubWindow *> windows = mdiMain->subWindowList();
    // Guarded pointers, because closing one window can delete others in the list. Those turn to
    // null and are skipped by the test in the loop, where plain pointers would dangle.
    QList<QPointer<QMdiSubWindow>> subs(windows.begin(), windows.end());
    for (const QPointer<QMdiSubWindow> &sub : subs) {
        if (!sub)
            continue;
        // Documents are closed through their own closeWindow, with true for figures and false for
        // the rest. Other windows have no such function, so the widget inside gets an ordinary
        // close.
        if (DocumentWindow *doc = windowRegistry->documentIn(sub))
            doc->closeWindow(doc->widgettype() == u"figure");
        else if (QWidget *widget = sub->widget())
            widget->close();
    }
}

// ============================================================================
// Log page
// ============================================================================

QString MainPanel::logfilePath()
{
    // A path set in logfile takes precedence over the one the logging module reports. An empty
    // result makes updatelog leave the page as it is.
    return logfile.isEmpty() ? logging::logFilePath() : logfile;
}

void MainPanel::updatelog(int tabnum)
{
    // Index 1 is the Log page. Clicks on other tabs also arrive here and must not cost a read of
    // the file.
    if (tabnum != 1)
        return;
    const QString path = logfilePath();
    if (path.isEmpty())
        return;
    // The path, then the file's text as a paragraph of its own, as it stands (no markup
    // is read from it). The page is built in one go: appended line by line, a long log
    // held the window for seconds (every paragraph laid out as it came).
    QString text = path;
    // If the file cannot be opened, the page shows the path alone, so the reader still sees where
    // the log was expected.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        text += QLatin1Char('\n') + QString::fromUtf8(file.readAll());   // the log is written as UTF-8
    logtextBrowser->setPlainText(text);
}

// ============================================================================
// Console dock and test project
// ============================================================================

bool MainPanel::guard(const QString &action, const std::function<void()> &fn)
{
    // Runs a command and turns any exception into a log line, a message box and a false result.
    // Exceptions must not pass through Qt's event loop, so callbacks that may throw are run
    // through here. The last handler also takes thrown objects that do not derive from
    // std::exception, for which no text is available.
    QString message;
    try {
        fn();
        return true;
    } catch (const std::exception &e) {
        message = errorText(e);
    } catch (...) {
        message = QStringLiteral("unknown error");
    }
    qCCritical(logger).noquote() << QStringLiteral("%1 failed: %2").arg(action, message);
    alertFailure(message);
    return false;
}

void MainPanel::alertFailure(const QString &message) { QMessageBox::warning(window_, translate("Velmora", "Alert"), message); }

// Adds nothing here. startipythgon calls it with the fresh namespace before the console is built,
// so names put in at this point are there when the console takes over its variables.
void MainPanel::consolefunctions(ConsoleNamespace &) {}

// Gives an empty string when the dialog is cancelled; setipythoncwd takes that as "keep the
// folder".
QString MainPanel::chooseFolder() { return QFileDialog::getExistingDirectory(); }

// Only a clear Yes counts as consent. The No button, or closing the box, gives false.
bool MainPanel::confirm(const QString &title, const QString &text)
{
    return QMessageBox::information(window_, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// Does nothing here; opentestmodel calls it with the path once the user has agreed.
void MainPanel::openProjectFile(const QString &) {}

// Shows the dock but starts no console; that is left to the open button in it.
void MainPanel::openIPython() { dockWidget->show(); }

void MainPanel::startipythgon()
{
    // The label and the console take turns in the dock: the label is visible while there is no
    // console. That is why it is shown again when the console cannot be made and when it is
    // closed.
    label_ipython->hide();
    // The console is made on the first start and then kept, so a later press only shows it and its
    // variables survive. After closeipython the pointer is null, and the next start makes a new
    // console with a new namespace.
    if (!ipythonqt) {
        auto ns = std::make_shared<ConsoleNamespace>();
        consolefunctions(*ns);
        try {
            ipythonqt = new ConsoleWidget(dockWidget, ns);
        } catch (...) {
            // No console: the dock keeps saying so.
            label_ipython->show();
            throw;
        }
        // Comes after the console exists and after consolefunctions has filled the namespace,
        // since both are needed for it.
        ipythonqt->push_vars();
        // Restart interrupts a statement that runs, so it must be reachable meanwhile.
        ipythonqt->takeClicksWhileRunning(pbt_ipythonrestart);
        verticalLayout_ipython->addWidget(ipythonqt);
        ipythonqt->show();
    } else {
        ipythonqt->show();
    }
    if (dockWidget->isHidden())
        dockWidget->show();
}

void MainPanel::closeipython()
{
    label_ipython->show();
    if (!ipythonqt)
        return;
    ConsoleWidget *console = ipythonqt;
    console->consoleclose();
    console->close();
    verticalLayout_ipython->removeWidget(console);
    // This is what lets startipythgon build a new console. restartipython and setipythoncwd test
    // the same pointer and leave the console alone while it is null.
    ipythonqt = nullptr;
}

void MainPanel::restartipython()
{
    if (ipythonqt)
        ipythonqt->request_restart_kernel();
}

void MainPanel::setipythoncwd()
{
    // The folder question is a function of its own, so a cancelled dialog and a chosen folder both
    // come back as a plain string. After a cancel neither the field nor the console changes.
    const QString folder = chooseFolder();
    if (folder.isEmpty())
        return;
    lineEdit_ipcwd->setText(folder);
    if (ipythonqt)
        ipythonqt->setcwd(folder);
}

void MainPanel::opentestmodel()
{
    const Record *general = baseconfig().section(QStringLiteral("General"));
    if (!general)
        throw KeyError(QStringLiteral("General"));
    // The path is read before the question, so settings that lack it fail before the user is asked
    // to give up the current data. The exception goes to the guard around the registered callback.
    const QString path = general->at(QStringLiteral("modelpath")).asString();
    if (!confirm(translate("Velmora", "Load Build in Test Model"),
                 translate("Velmora", "Load Project will delete current data, please confirm!)")))
        return;
    openProjectFile(path);
}

void MainPanel::testsignal() { logging::printLine(QStringLiteral("test")); }

void MainPanel::test2() { logging::printLine(QStringLiteral("popup")); }

void MainPanel::showNPTB()
{
    logging::printLine(QStringLiteral("ds"));
    if (VLMAction *action = actionContainer.value(QStringLiteral("actiondaravevevidazod")))
        action->setEnabled(true);
}

// ============================================================================
// Appearance: theme, icons, window style, plotting style
// ============================================================================

namespace {

// An SVG icon read from its file when it is first drawn or asked about, not when it is
// set: the start set some hundred of them on actions that mostly sit in menus not yet
// opened, and Qt's SVG icons parse their file as they are added (a tenth of a start,
// docs/build.md). Every question goes to the icon Qt makes of the file, so what is
// drawn is the same; drawing as Qt's SVG icons draw, a pixmap of the target's pixels.
class FileIconEngine : public QIconEngine {
public:
    explicit FileIconEngine(const QString &file) : file_(file) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The rectangle is in logical units, but the pixmap has to have the target's pixels. On a
        // device with ratio 2 a 16 by 16 rectangle asks for 32 by 32 pixels, which drawPixmap fits
        // back into the 16 by 16 area without losing detail.
        QSize size = rect.size();
        if (painter->device())
            size *= painter->device()->devicePixelRatio();
        painter->drawPixmap(rect, icon().pixmap(size, 1.0, mode, state));
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, 1.0, mode, state);
    }
    // The scale is left out on purpose: the size given to an engine here is already in device
    // pixels, so applying the scale as well would enlarge the pixmap twice.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal) override
    {
        return pixmap(size, mode, state);
    }
    void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        // Going through icon() reads the file first, so a pixmap added here joins the file's icon
        // instead of being mixed up with a later read.
        icon().addPixmap(pixmap, mode, state);
    }
    void addFile(const QString &file, const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        icon().addFile(file, size, mode, state);
    }
    QString key() const override { return QStringLiteral("svg"); }
    // QIcon clones its engine when a shared icon is changed. The copy takes the path, the flag and
    // the icon along: one that was read is not read again, and one that was not still reads on
    // first use.
    QIconEngine *clone() const override { return new FileIconEngine(*this); }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    QString iconName() override { return icon().name(); }
    bool isNull() override { return icon().isNull(); }

private:
    QIcon &icon()
    {
        // A flag of its own instead of a test for a null icon: a file that cannot be read leaves
        // the icon null, and without the flag every question and every repaint would try the file
        // again.
        if (!read_) {
            read_ = true;
            icon_.addFile(file_, QSize(), QIcon::Normal, QIcon::Off);
        }
        return icon_;
    }
    QString file_;
    bool read_ = false;
    QIcon icon_;
};

// The icon of a file: read when first used where the screen draws at one pixel a
// pixel (the questions above go through QIcon's own scaling, which only then passes
// them on as they are); read at once elsewhere.
QIcon fileIcon(const QString &file)
{
    // At a ratio of 1.0 the engine that reads later is used; at 1.25 or 2.0, or without an
    // application object, the file is read at once.
    if (qApp && qApp->devicePixelRatio() <= 1.0)
        return QIcon(new FileIconEngine(file));
    QIcon icon;
    icon.addFile(file, QSize(), QIcon::Normal, QIcon::Off);
    return icon;
}

} // namespace

void MainPanel::setIcon(QAction *item, const QString &ico)
{
    item->setIcon(fileIcon(iconPath(skinstyle(), ico)));
}

void MainPanel::setIcon(QMenu *item, const QString &ico)
{
    item->setIcon(fileIcon(iconPath(skinstyle(), ico)));
}

void MainPanel::setqss(const QString &)
{
    forEachActionRow([this](const ActionRow &row) {
        // Separators have neither an icon nor an object name, so this test also keeps the null
        // name from being used below.
        if (!row.ico)
            return;
        if (VLMAction *action = actionContainer.value(QString::fromUtf8(row.obname)))
            setIcon(action, QString::fromUtf8(row.ico));
    });
    // Top-level menus carry no icon in their table and are not walked. An object missing from the
    // container is passed over here, while resetText throws for it: a missing icon is no reason to
    // stop a change of theme.
    for (std::span<const MenuRow> table : {menuBarsubmenus(), menufiggroupmenu()}) {
        for (const MenuRow &row : table) {
            if (!row.ico)
                continue;
            if (VLMMenu *menu = menuContainer.value(QString::fromUtf8(row.obname)))
                setIcon(menu, QString::fromUtf8(row.ico));
        }
    }
}

void MainPanel::add_menu_theme(QMenu *menu)
{
    // The constructor passes the result of a map lookup, which is null if the menu was not made;
    // the error then names the missing entry.
    if (!menu)
        throw KeyError(QStringLiteral("menuAppearance"));
    menu_theme_ = menu;
    themeGroup = new QActionGroup(menu);
    themeGroup->setExclusive(true);
    const QStringList names = stylenames();
    for (int i = 0; i < names.size(); ++i) {
        auto *action = new VLMAction(window_);
        // triggered comes from a choice by the user and not from setChecked. update_theme_event
        // can therefore tick an entry itself without being called again.
        connect(action, &QAction::triggered, this, [this](bool checked) { update_theme_event(checked); });
        action->setData(names[i]);
        action->setText(shownSetting(names[i]));
        action->setCheckable(true);
        // The first theme is ticked only to begin with. update_theme_event called without a value
        // then moves the tick to the stored theme, if the menu has it.
        action->setChecked(i == 0);
        action->setActionGroup(themeGroup);
        menu->addAction(action);
        themeGroup->addAction(action);
    }
}

void MainPanel::update_theme_event(std::optional<bool> picked)
{
    traceLine(QStringLiteral("theme event: %1").arg(picked ? (*picked ? QStringLiteral("True") : QStringLiteral("False"))
                                                           : QStringLiteral("None")));
    const QList<QAction *> entries = menu_theme_ ? menu_theme_->actions() : QList<QAction *>();
    // Without a value the stored theme is applied and the menu follows it. With a value the user
    // has picked an entry and the theme follows the menu. A stored name that no entry has leaves
    // the tick where it was, but its style sheet is still asked for.
    if (!picked) {
        for (QAction *entry : entries) {
            if (keyOf(entry) == theme.style) {
                entry->setChecked(true);
                break;
            }
        }
    } else {
        // The value of the flag is only traced; the choice is read from the ticked entry. The
        // group is exclusive, so there is at most one. With none ticked the function ends before
        // the settings or the look change.
        const auto checked = std::find_if(entries.begin(), entries.end(), [](QAction *a) { return a->isChecked(); });
        if (checked == entries.end())
            return;
        theme.style = keyOf(*checked);
    }

    try {
        Record *general = baseconfig().section(QStringLiteral("General"));
        if (!general) {
            baseconfig().setItem(QStringLiteral("General"), Record());
            // Asked for again because the first answer was null; after setItem the section exists
            // and can take the two values.
            general = baseconfig().section(QStringLiteral("General"));
        }
        general->insert(QStringLiteral("theme"), theme.style);
        general->insert(QStringLiteral("iconstyle"), theme.icostyle());
        baseconfig().write();
    } catch (const std::exception &e) {
        // A failure to store is logged and no more: the theme is still applied below for this run,
        // only the next start may not know of it.
        qCWarning(logger).noquote() << "the theme setting could not be stored:" << errorText(e);
    }

    // The main window comes first, then the icons, then the windows without a parent. Windows
    // inside the main window need no step of their own, since a style sheet passes down to child
    // widgets.
    window_->setStyleSheet(CommonHelper::readQss(theme.qssfile()));
    setqss(theme.icostyle());
    applyThemeToWindows();
}

namespace {

// The style sheet texts of all themes, read once.
const QStringList &themeSheets()
{
    // followsTheme compares against these texts for many windows, so the files are not read each
    // time. The texts are fixed at the first call; a style file edited while the program runs
    // would no longer match them.
    static const QStringList sheets = [] {
        QStringList texts;
        for (const ThemeEntry &entry : stylelist())
            texts << CommonHelper::readQss(entry.qssfile);
        return texts;
    }();
    return sheets;
}

} // namespace

bool MainPanel::followsTheme(const QWidget *top)
{
    // Widgets with a parent are left out because they inherit the parent's style sheet; setting it
    // on them again would only cost another restyling.
    if (!top || !top->isWindow() || top->parentWidget())
        return false;
    switch (top->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return false;
    default:
        break;
    }
    if (qobject_cast<const QMenu *>(top))
        return false;
    // A window follows the theme if it has no sheet of its own or carries one of the themes'
    // texts. Example: a dialog that was given the "dark" sheet still matches after a switch to
    // "lightblue" and is updated, while one with a special sheet keeps it.
    const QString own = top->styleSheet();
    return own.isEmpty() || themeSheets().contains(own);
}

// Windows of their own (no parent: the toolbox, its figures, parentless dialogs) follow
// a switch of theme at once, as the windows inside the main window do through its
// style sheet; they would otherwise keep the old theme (and icons drawn for it) until
// they are made anew.
void MainPanel::applyThemeToWindows()
{
    const QString sheet = CommonHelper::readQss(theme.qssfile());
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // The main window has already been styled by the caller. Windows that hold this very sheet
        // are skipped, because setting a style sheet makes Qt style all their children anew.
        if (top == window_ || !followsTheme(top) || top->styleSheet() == sheet)
            continue;
        top->setStyleSheet(sheet);
    }
}

bool MainPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The filter is installed on the application and sees the events of all its objects, so the
    // cheap test of the type comes first. isWidgetType is what makes the static_cast below valid.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *top = static_cast<QWidget *>(watched);
        if (top != window_ && followsTheme(top)) {
            const QString sheet = CommonHelper::readQss(theme.qssfile());
            // Filters run before the widget gets the event, so the sheet is in place before the
            // window is first painted. Windows shown again with the current sheet are left alone.
            if (top->styleSheet() != sheet)
                top->setStyleSheet(sheet);
        }
    }
    // The base class returns false, so the show event always goes on to its widget. Returning true
    // here would swallow it.
    return QObject::eventFilter(watched, event);
}

void MainPanel::setwindowstle()
{
    const auto *action = qobject_cast<const QAction *>(sender());
    if (!action)
        return;
    // The entry's key and not its text, which may be translated: this string is what the next
    // start reads and compares with "frameless" and "default".
    const QString text = keyOf(action);
    traceLine(text);
    try {
        Record *general = baseconfig().section(QStringLiteral("General"));
        const Value stored = general ? general->value(QStringLiteral("windowstyle")) : Value();
        // Picking the style that is already stored writes nothing. A missing section or value
        // gives a null Value and counts as a change.
        if (!stored.isNull() && stored.asString() == text)
            return;
        if (general) {
            general->insert(QStringLiteral("windowstyle"), text);
            baseconfig().write();
        } else {
            // Settings without a General section get one; setItem writes the file.
            baseconfig().setItem(QStringLiteral("General"), Record{{QStringLiteral("windowstyle"), text}});
        }
    } catch (const std::exception &e) {
        qCWarning(logger).noquote() << "the window style could not be stored:" << errorText(e);
    }
}

QStringList MainPanel::pltStyleChoices()
{
    // "default" is put first, which makes it the preselected entry of the dialog, since
    // setpltstyle opens the list at index 0.
    return QStringList{QStringLiteral("default")} + plot::RcParams::available_styles();
}

void MainPanel::setpltstyle()
{
    bool ok = false;
    // The list is editable, so the result may be any text and not only one of the choices.
    // Checking it is left to applyPltStyle, where a refused name ends in a message.
    const QString name = QInputDialog::getItem(window_, QStringLiteral("Set Plot Style"), QStringLiteral("Style:"),
                                               pltStyleChoices(), 0, true, &ok);
    if (!ok || name.isEmpty())
        return;
    applyPltStyle(name);
}

void MainPanel::applyPltStyle(const QString &name)
{
    try {
        // The figure library's process-wide style goes back to the defaults first, and
        // stays there when the name is refused; figures made afterwards without a style
        // of their own start from it. The figure windows apply pltstyle themselves.
        plot::RcParams::use_global_style(QStringLiteral("default"));
        plot::RcParams::use_global_style(name);
        Record *matplotlib = baseconfig().section(QStringLiteral("matplotlib"));
        if (!matplotlib)
            throw KeyError(QStringLiteral("matplotlib"));
        // The setting is a list of style names, so a single choice is stored as a list with one
        // element. The member is set last: if the style is refused or the section is missing,
        // pltstyle keeps its old value.
        const Value chosen(List{Value(name)});
        matplotlib->insert(QStringLiteral("pltstyle"), chosen);
        pltstyle = chosen;
    } catch (const Error &e) {
        // Errors of the Error type bring their text as a QString and are shown unchanged; the
        // handler after it has only what(), which is converted from the local 8-bit encoding. Its
        // place before the more general handler keeps that text from being lost.
        QMessageBox::information(window_, translate("Velmora", "Alert"), e.message(), QMessageBox::Ok);
    } catch (const std::exception &e) {
        QMessageBox::information(window_, translate("Velmora", "Alert"), QString::fromLocal8Bit(e.what()), QMessageBox::Ok);
    }
}

QString CommonHelper::readQss(const QString &style)
{
    QFile file(style);
    // A file that cannot be opened gives a null string instead of an error. Used as a style sheet
    // it clears the styling, so a missing theme file leaves the plain look and a window that still
    // works.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QTextStream stream(&file);
    return stream.readAll();
}

// ============================================================================
// Update check, about and help
// ============================================================================

// Number by number: joining the digits into one number would take 3.0 (30) for older
// than 2.9.9 (299) and offer no update to a newer major version.
std::optional<int> MainPanel::compareVersions(const QString &a, const QString &b)
{
    // The namespace has to be written out: the bare name would find this member function itself
    // and call it without end. An empty result means that the two texts cannot be compared.
    return velmora::compareVersions(a, b);
}

QUrl MainPanel::updateAddress() { return webSetting("updateurl", kUpdateAddress); }

QUrl MainPanel::helpPage() { return webSetting("helppage", kHelpPage); }

QNetworkAccessManager *MainPanel::network()
{
    // Made on first use, so a run without any update check creates none. The panel is its parent,
    // and the destructor treats a null nam_ as "no requests to cancel".
    if (!nam_)
        nam_ = new QNetworkAccessManager(this);
    return nam_;
}

// The request is asynchronous: the answer (or the 200 s time-out) arrives through the
// event loop, so neither the check at start nor the one the user asks for holds the
// window, and no thread of its own is needed.
void MainPanel::getlatestverion(std::function<void(std::optional<QString>)> done)
{
    // The outcome is passed to done when the reply finishes: the version text, or nullopt for
    // every kind of failure. The function returns at once, before anything has arrived. If the
    // panel is destroyed first, done is not called.
    QNetworkRequest request(updateAddress());
    request.setTransferTimeout(kUpdateTimeoutMs);
    QNetworkReply *reply = network()->get(request);
    // A document far beyond any release list is not read into memory: refused when it
    // announces such a length, or once that much has arrived.
    auto refuseOversize = [reply](qint64 size) {
        // abort() itself ends the reply, so the test of isRunning keeps a further signal from
        // aborting and tracing a second time.
        if (size <= kUpdateDocumentLimit || !reply->isRunning())
            return;
        traceLine(QStringLiteral("the update document is larger than %1 bytes").arg(kUpdateDocumentLimit));
        reply->abort();
    };
    // Covers servers that announce the length. Without the header the value converts to 0 and
    // passes, and the check on arriving data takes over.
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, refuseOversize] {
        refuseOversize(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    // Nothing is read from the reply before it finishes, so bytesAvailable grows to the total
    // received so far and can be compared with the limit directly.
    connect(reply, &QNetworkReply::readyRead, this, [reply, refuseOversize] { refuseOversize(reply->bytesAvailable()); });
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        // deleteLater and not delete, because the reply is still in the middle of sending this
        // signal. The data can be read below, since the deletion waits for the event loop.
        reply->deleteLater();
        std::optional<QString> latest;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // No connection: an error and no status, so the error is traced. Status 404: also an
        // error, but the status is valid and not 200, so neither branch runs and the result stays
        // empty. A document refused or cut off after status 200 has an error too and takes the
        // first branch, so a partial text is never parsed.
        if (reply->error() != QNetworkReply::NoError && !(status.isValid() && status.toInt() != 200)) {
            // No answer (no connection, time-out, refused document), not an HTTP status.
            traceLine(reply->errorString());
        } else if (status.toInt() == 200) {
            try {
                // Expects an object such as {"info": {"version": "1.2.3"}} and checks each level
                // before going deeper. Anything else throws, is traced and leaves latest empty,
                // the same as no answer.
                const Value document = json::read(reply->readAll());
                if (!document.isRecord())
                    throw FormatError(QStringLiteral("the update document is not a JSON object"));
                const Value info = document.toRecord().value(QStringLiteral("info"));
                if (!info.isRecord())
                    throw KeyError(QStringLiteral("info"));
                const Value version = info.toRecord().value(QStringLiteral("version"));
                if (!version.isText())
                    throw KeyError(QStringLiteral("version"));
                latest = version.toString();
            } catch (const std::exception &e) {
                traceLine(errorText(e));
            }
        }
        done(latest);
    });
}

void MainPanel::initchecklog()
{
    // One background check at a time: a second call while the first waits is dropped. The flag is
    // separate from the one in checkupdate, so a check asked for by the user still runs and
    // answers while this one is pending.
    if (backgroundPending_)
        return;
    backgroundPending_ = true;
    getlatestverion([this](std::optional<QString> latest) {
        // Cleared before the result is used, and on failure too because the completion also runs
        // then, so a later check is not blocked.
        backgroundPending_ = false;
        showupdate(true, latest);
    });
}

void MainPanel::showupdate(bool flag, const std::optional<QString> &latest)
{
    // The background check is silent: no answer, an equal version and an older one show nothing.
    // Only a newer version brings up the button and the status text.
    if (!latest || !flag)
        return;
    // The sign tells the order with the published version first: above 0 means it is newer than
    // the running one. With 3.0 published and 2.9.9 running the result is positive, because 3 is
    // compared with 2 before the rest.
    const std::optional<int> order = compareVersions(*latest, version);
    if (!order) {
        qCWarning(logger).noquote() << "versions cannot be compared:" << *latest << version;
        return;
    }
    if (*order > 0) {
        statusbar->pbt_update->show();
        statusbar->showMessage(QStringLiteral("New Version ") + *latest + QStringLiteral(" is available!"));
    }
}

void MainPanel::checkupdate()
{
    // Repeated clicks while a request waits, up to 200 seconds, send no further requests and so do
    // not lead to a row of message boxes.
    if (manualPending_)
        return;
    manualPending_ = true;
    getlatestverion([this](std::optional<QString> latest) {
        manualPending_ = false;
        checkupdateresult(latest);
    });
}

void MainPanel::checkupdateresult(const std::optional<QString> &latest)
{
    const QString title = translate("Velmora", "Updata");
    // Unlike the background check, a failed request is reported here, because the user asked and
    // is waiting for an answer.
    if (!latest) {
        QMessageBox::information(window_, title, translate("Velmora", "connection failed"), QMessageBox::Yes);
        return;
    }
    const std::optional<int> order = compareVersions(*latest, version);
    if (!order) {
        qCWarning(logger).noquote() << "versions cannot be compared:" << *latest << version;
        return;
    }
    // Equal counts as up to date, and so does a running version that is newer than the published
    // one.
    if (*order <= 0) {
        QMessageBox::information(window_, title, translate("Velmora", "The current version is the latest!"),
                                 QMessageBox::Yes);
        return;
    }
    // The pattern is translated before it is filled, so the translation can match it.
    const QString text = translate("Velmora", "New version {} is available!").replace(QStringLiteral("{}"), *latest);
    const auto answer = QMessageBox::information(window_, title, text, QMessageBox::Yes | QMessageBox::No);
    // Shown whatever the answer was, so a user who says No can still come back to the update from
    // the status bar.
    statusbar->pbt_update->show();
    if (answer != QMessageBox::Yes)
        return;
    // A Yes that cannot start a browser says where the page is, as Help does; it did
    // nothing the user could see.
    const QUrl page = installationPage();
    if (openUrl(page))
        return;
    qCWarning(logger).noquote() << "no web browser could be started for" << page.toString();
    QMessageBox::warning(window_, title,
                         translate("Velmora", "No web browser could be started to show the installation page. Open "
                                              "this address in a browser to install the new version:")
                             + QStringLiteral("\n\n") + page.toString());
}

void MainPanel::about()
{
    // Opened with show() and not exec(), so the call returns at once and the main window stays
    // usable. The window is the parent, so a box still open is deleted with it.
    auto *box = new AboutWidget(version, window_);
    // A box the user has closed is not kept: every call builds a new one.
    box->setAttribute(Qt::WA_DeleteOnClose);
    aboutDlg = box;
    box->show();
}

void MainPanel::vlmhelp()
{
    // The address comes from the settings if a usable one is stored there. When no browser starts,
    // the message carries that same address, so it names the page that was really tried.
    const QUrl page = helpPage();
    if (openUrl(page))
        return;
    qCWarning(logger).noquote() << "no web browser could be started for" << page.toString();
    QMessageBox::warning(window_, translate("Velmora", "Help"),
                         translate("Velmora", "No web browser could be started to show the help page. Open this "
                                              "address in a browser to read it:")
                             + QStringLiteral("\n\n") + page.toString());
}

// ============================================================================
// Thread worker
// ============================================================================

ThreadWorker::ThreadWorker(std::function<QVariant()> fn) : QObject(nullptr), function(std::move(fn))
{
    // The work begins with a signal so that Qt can pick the thread: emitted from another thread
    // than the one the worker lives in, run is queued there and executes in it. The object is made
    // without a parent because Qt cannot move an object with a parent to another thread.
    connect(this, &ThreadWorker::start, this, &ThreadWorker::run);
}

void ThreadWorker::run()
{
    // Stays an invalid QVariant when the function throws, so no partial result gets out. Only
    // exceptions derived from std::exception are caught; the function should throw no others,
    // since they would leave run.
    QVariant result;
    try {
        result = function();
        flag = true;
    } catch (const std::exception &e) {
        traceLine(QString::fromLocal8Bit(e.what()));
        flag = false;
        result = QVariant();
    }
    // Sent after success and after failure alike, so a receiver can rely on it for cleaning up.
    // The list holds the success flag first and the result second; the flag has to be tested,
    // because a function that succeeds may also return an invalid value.
    emit finished(QVariantList{flag, result});
}

} // namespace velmora
