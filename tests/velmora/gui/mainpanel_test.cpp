// Building the shell: window base, menus, actions and their callbacks, tool bars,
// the project dock, re-translation and the window title.
#include "guitest.h"

#include "core/errors.h"
#include "testutil.h"
#include "velmora/lang/lang_resources.h"

#include <QCloseEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QDir>
#include <QDockWidget>
#include <QMdiArea>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <QWindow>

#include <gtest/gtest.h>

#include <set>

namespace velmora::test {
namespace {

// Lists the entries in display order, with "--" for a separator, so one comparison covers texts,
// order and grouping. A submenu appears under its title, because its menu action is among the
// actions.
QStringList entryTexts(const QWidget *menuOrBar)
{
    QStringList texts;
    for (const QAction *a : menuOrBar->actions())
        texts << (a->isSeparator() ? QStringLiteral("--") : a->text());
    return texts;
}

// A tool bar entry that opens a menu is named after that menu, the others after their own action,
// so the result can be compared with the obname columns of the tables.
QStringList toolNames(const QToolBar *bar)
{
    QStringList names;
    for (const QAction *a : bar->actions())
        names << (a->menu() ? a->menu()->objectName() : a->objectName());
    return names;
}

// Drops order and duplicates; a caller that cares about duplicates has to compare the sizes as
// well.
std::set<QString> asSet(const QStringList &list) { return {list.begin(), list.end()}; }

// Checks the plain window's frame settings first, then each menu's entries as literal lists, so a
// row that is moved, lost or added in the tables shows up here.
TEST(MainPanel, BuildsMenusInTableOrderOnThePlainWindow)
{
    MainPanel panel({}, standardBase());
    QMainWindow *w = panel.window();
    ASSERT_NE(w, nullptr);
    // A null cast proves that the window is not the frameless class.
    EXPECT_EQ(qobject_cast<VLMFramelessWindow *>(w), nullptr);
    EXPECT_NE(qobject_cast<VLMMeauBar *>(panel.menubar), nullptr);
    EXPECT_EQ(w->menuBar(), panel.menubar);
    EXPECT_EQ(panel.menubar->objectName(), "menubar");
    EXPECT_EQ(w->statusBar(), panel.statusbar);
    EXPECT_EQ(panel.statusbar->objectName(), "statusbar");
    // With the style "default" the menu bar carries no title entry.
    EXPECT_EQ(panel.titleAction(), nullptr);
    EXPECT_EQ(w->size(), QSize(1366, 768));
    EXPECT_EQ(w->dockOptions(), MainPanel::DOCKOPTIONS);
    EXPECT_FALSE(w->dockOptions() & QMainWindow::ForceTabbedDocks);
    EXPECT_FALSE(w->windowIcon().isNull());
    EXPECT_EQ(panel.mdiMain->activationOrder(), QMdiArea::ActivationHistoryOrder);
    EXPECT_EQ(panel.mdiMain->contextMenuPolicy(), Qt::CustomContextMenu);

    EXPECT_EQ(entryTexts(panel.menubar),
              (QStringList{"File", "Edit", "Data", "Plot", "Analysis", "View", "Tool", "Help"}));
    // The Edit menu is on the bar but has no entries of its own.
    EXPECT_TRUE(panel.menuContainer.value("menuEdit")->actions().isEmpty());
    EXPECT_EQ(entryTexts(panel.menuContainer.value("menuFile")),
              (QStringList{"New Project", "Open Project", "Save Project", "Save Project as", "Recent Project", "--",
                           "New Folder", "Export Results", "Export Figure", "--", "auto gc", "Exit", "--"}));
    EXPECT_EQ(entryTexts(panel.menuContainer.value("menuData")),
              (QStringList{"New Table", "Open Table", "View Data", "Import Data", "Merge Result"}));
    EXPECT_EQ(entryTexts(panel.menuContainer.value("menuAnalysis")),
              (QStringList{"Currve Fitting", "Cluster", "Nanopore ToolBox"}));
    // Submenus come before the actions of the same menu.
    EXPECT_EQ(entryTexts(panel.menuContainer.value("menuView")),
              (QStringList{"Apperarance", "Windowstyle", "Language", "Cascade Show", "TileSub Show", "Minimized Show",
                           "Normal Show"}));
    EXPECT_EQ(entryTexts(panel.menuContainer.value("menuPlot")),
              (QStringList{"Line Plot", "Pie and polar", "Scatter Plot", "Bar Plot", "Distributions Plot",
                           "Heatmap plot", "SNS plot", "Frequency Plot", "3D plot", "Custom Plot"}));
    EXPECT_EQ(entryTexts(panel.menuContainer.value("menulinefig")),
              (QStringList{"Line", "Stacked Line Y offset", "Stack Plot", "Stem Plot", "Line twinxy", "Line shareX",
                           "Error Band", "Line + Hist", "Regression Plot"}));
    EXPECT_EQ(entryTexts(panel.menuContainer.value("menuWindowstyle")), (QStringList{"default", "frameless"}));
    EXPECT_EQ(entryTexts(panel.menuContainer.value("menuLanguage")), (QStringList{"Chinese", "English"}));
    EXPECT_EQ(entryTexts(panel.menuContainer.value("menuTool")),
              (QStringList{"Set Plot Style", "Open Test Model", "Restart IpythonKernel"}));
    EXPECT_EQ(entryTexts(panel.menuContainer.value("menuHelp")), (QStringList{"Help", "Update", "About"}));
    // Eight menus on the bar, nine figure groups under Plot and three submenus under View make 20.
    EXPECT_EQ(panel.menuContainer.size(), 20);
    // The register's key has to equal the object name, since the tests and the tables find menus
    // by that name.
    for (const auto &[name, menu] : panel.menuContainer.asKeyValueRange())
        EXPECT_EQ(menu->objectName(), name);
}

// Walks the whole register, so a new action is covered without a change here, except for the
// total, which has to follow the tables.
TEST(MainPanel, RegistersEveryActionOnceWithItsTextTipAndShortcut)
{
    MainPanel panel({}, standardBase());
    // 74 distinct visible names (78 rows, three separators, one shared name) and 21 hidden.
    EXPECT_EQ(panel.actionContainer.size(), 74 + 21);
    for (const auto &[name, action] : panel.actionContainer.asKeyValueRange()) {
        EXPECT_EQ(action->objectName(), name);
        EXPECT_EQ(action->toolTip(), action->text()) << name.toStdString();
        EXPECT_FALSE(action->isCheckable());
        // The window is the parent and so owns the actions; the register only holds pointers to
        // them.
        EXPECT_EQ(action->parent(), panel.window());
    }
    // The second window-style row replaces the first in the register; both are in the menu.
    EXPECT_EQ(panel.actionContainer.value("actionwinstyle1")->text(), "frameless");
    // Only the New, Open and Save entries are checked for a shortcut; "Save Project as" must have
    // none, so that it cannot clash with Save.
    EXPECT_EQ(panel.actionContainer.value("actionnewpj")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(panel.actionContainer.value("actionopenpj")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(panel.actionContainer.value("actionSave")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_TRUE(panel.actionContainer.value("actionSaveas")->shortcut().isEmpty());

    // Hidden actions: registered, in no menu and on no tool bar.
    for (const ActionRow &row : MainPanel::hiddenactions()) {
        VLMAction *action = panel.actionContainer.value(QString::fromUtf8(row.obname));
        ASSERT_NE(action, nullptr) << row.obname;
        // associatedObjects() names the menus and bars that show an action. The parent window does
        // not count, so an empty list means the action is shown nowhere.
        EXPECT_TRUE(action->associatedObjects().isEmpty()) << row.obname;
        EXPECT_EQ(action->text(), QString::fromUtf8(row.text));
    }
}

TEST(MainPanel, LeavesUnregisteredCallbacksUnconnectedAndListsThemOnce)
{
    // The capture must exist before the panel, because the warning is written during construction.
    LogCapture log;
    MainPanel panel({}, standardBase());
    // The shell's own and the console's slots are registered by the shell.
    QStringList expected = MainPanel::controllerCallbackNames();
    // Equal sets together with equal sizes mean the same names with no repeats, whatever their
    // order.
    EXPECT_EQ(asSet(panel.unresolvedCallbacks()), asSet(expected));
    EXPECT_EQ(panel.unresolvedCallbacks().size(), expected.size());
    int warnings = 0;
    for (const QString &line : log.lines())
        if (line.contains("left unconnected"))
            ++warnings;
    // One line reports all the missing names together, rather than one line for each name.
    EXPECT_EQ(warnings, 1);
    // Triggering an unconnected action (or "Recent Project", which names nothing) does nothing.
    panel.actionContainer.value("actionopenpj")->trigger();
    panel.actionContainer.value("actionopenRecent")->trigger();
}

TEST(MainPanel, ConnectsCallbacksTheControllerRegisters)
{
    // The callbacks hold a reference to this vector, so it is declared before the panel and
    // outlives it.
    std::vector<std::pair<QString, bool>> calls;
    MainPanel::CallbackTable table;
    // Controller and console names together cover every slot that the tables ask for, which is why
    // nothing stays unresolved below. The name is captured by value, since the loop variable is
    // gone by the time an action fires.
    for (const QString &name : MainPanel::controllerCallbackNames() + MainPanel::consoleCallbackNames())
        table.emplace_back(name, [&calls, name](bool checked) { calls.emplace_back(name, checked); });
    // A controller may also replace a slot of the shell.
    table.emplace_back(QStringLiteral("about"), [&calls](bool checked) { calls.emplace_back("my about", checked); });
    MainPanel panel(std::move(table), standardBase());
    EXPECT_TRUE(panel.unresolvedCallbacks().isEmpty());

    panel.actionContainer.value("actionopenpj")->trigger();
    panel.actionContainer.value("actionToCSV")->trigger();
    panel.actionContainer.value("actionLineChart")->trigger();
    panel.actionContainer.value("actionAbout")->trigger();
    // The calls must come in trigger order. The flag is false each time because these actions are
    // not checkable. "actionLineChart" arrives as "allfigureentry", so the callback's name is not
    // derived from the action's name.
    EXPECT_EQ(calls, (std::vector<std::pair<QString, bool>>{
                         {"loadproject", false}, {"exportResult", false}, {"allfigureentry", false}, {"my about", false}}));
    // The replaced "about" ran instead of the shell's own slot, so no dialog was created.
    EXPECT_TRUE(panel.aboutDlg.isNull());
}

// The Exit action has to go through closeEvent(), so that a subclass can refuse to close. The
// first half refuses, the second uses the default handler.
TEST(MainPanel, ExitClosesTheWindowThroughTheOverridableCloseEvent)
{
    struct KeepOpen : MainPanel {
        using MainPanel::MainPanel;
        int closes = 0;
        void closeEvent(QCloseEvent *event) override
        {
            ++closes;
            // Ignoring the event makes Qt keep the window open.
            event->ignore();
        }
    };
    KeepOpen keep({}, standardBase());
    // The window is shown first; otherwise the later visibility checks would say nothing about
    // closing.
    keep.window()->show();
    keep.actionContainer.value("actionExit")->trigger();
    EXPECT_EQ(keep.closes, 1);
    EXPECT_TRUE(keep.window()->isVisible());

    MainPanel plain({}, standardBase());
    plain.window()->show();
    plain.actionContainer.value("actionExit")->trigger();
    EXPECT_FALSE(plain.window()->isVisible());
}

// The window can die before the panel does. The panel must notice this and must not touch or
// delete the window again in its destructor.
TEST(MainPanel, OutlivesAWindowDeletedOnClose)
{
    auto panel = std::make_unique<MainPanel>(MainPanel::CallbackTable{}, standardBase());
    panel->window()->setAttribute(Qt::WA_DeleteOnClose);
    panel->window()->show();
    panel->window()->close();
    // WA_DeleteOnClose deletes through the event loop, so window() turns null only after events
    // have been processed.
    settle();
    EXPECT_EQ(panel->window(), nullptr);
    // Destroys the panel while its window is already gone, which is the step this test is about.
    panel.reset();
}

// Bars 1 to 3 are compared with literal lists, bars 4 to 6 with the tables that fill them, so a
// new row in those tables needs no change here.
TEST(MainPanel, FillsTheToolBarsFromTheTables)
{
    MainPanel panel({}, standardBase());
    QMainWindow *w = panel.window();
    const std::tuple<QToolBar *, const char *, Qt::ToolBarArea> bars[] = {
        {panel.toolBar1, "DataFile", Qt::TopToolBarArea},      {panel.toolBar2, "FrequentlyPlot", Qt::TopToolBarArea},
        {panel.toolBar3, "MdiWindow", Qt::TopToolBarArea},     {panel.toolBar4, "AllFigure", Qt::BottomToolBarArea},
        {panel.toolBar5, "FigureGroup", Qt::BottomToolBarArea}, {panel.toolBar6, "Analysis", Qt::TopToolBarArea}};
    for (const auto &[bar, name, area] : bars) {
        EXPECT_EQ(bar->objectName(), name);
        EXPECT_EQ(bar->windowTitle(), name);
        EXPECT_EQ(w->toolBarArea(bar), area) << name;
        EXPECT_EQ(bar->minimumSize(), QSize(40, 40));
        // Only the fourth bar starts hidden. isHidden() is used because isVisible() is false for
        // every bar until the window is shown.
        EXPECT_EQ(bar->isHidden(), bar == panel.toolBar4) << name;
    }
    EXPECT_EQ(toolNames(panel.toolBar1),
              (QStringList{"actionImportData", "actionOpenDataTable", "actionOpenDataFig", "actionMergeresult",
                           "actionExportResult", "actionExportFigure", "actiongc", "actionSave"}));
    EXPECT_EQ(toolNames(panel.toolBar2),
              (QStringList{"actioncustomplot", "actionLineChart", "actionHistoChart", "actionLineShadeError",
                           "actionScattering", "actionScatterkde", "actionHist2d", "actionPcolorMesh", "actionContour",
                           "actionScHist", "actionBarPlot"}));
    EXPECT_EQ(toolNames(panel.toolBar3),
              (QStringList{"actionCascade", "actionTilesub", "actionShowMin", "actionShowNormal"}));
    QStringList figures, groups, analyses;
    for (const ActionRow &row : MainPanel::figaction())
        figures << QString::fromUtf8(row.obname);
    for (const MenuRow &row : MainPanel::menufiggroupmenu())
        groups << QString::fromUtf8(row.obname);
    for (const ActionRow &row : MainPanel::analysisaction())
        analyses << QString::fromUtf8(row.obname);
    // Row order in the table is button order on the bar.
    EXPECT_EQ(toolNames(panel.toolBar4), figures);
    EXPECT_EQ(toolNames(panel.toolBar5), groups);
    EXPECT_EQ(toolNames(panel.toolBar6), analyses);
    // The same action objects as in the menus.
    EXPECT_EQ(panel.toolBar3->actions().first(), panel.actionContainer.value("actionCascade"));
    // A tool bar also has an internal overflow button, which is a QToolButton without a default
    // action; the filter below skips it.
    const QList<QToolButton *> buttons = panel.toolBar5->findChildren<QToolButton *>();
    int groupButtons = 0;
    for (QToolButton *b : buttons)
        if (b->defaultAction() && b->defaultAction()->menu()) {
            ++groupButtons;
            // With InstantPopup a click anywhere on the button opens the group's menu instead of
            // triggering an action.
            EXPECT_EQ(b->popupMode(), QToolButton::InstantPopup);
        }
    EXPECT_EQ(groupButtons, 9);

    // A tool bar added without an area goes to the top.
    QToolBar *extra = panel.addnewtoolbar(QStringLiteral("Extra"));
    EXPECT_EQ(w->toolBarArea(extra), Qt::TopToolBarArea);
}

// Checks the dock as it stands with no project loaded: the widgets are in place and configured,
// while the tree and the table hold no data.
TEST(MainPanel, PutsTheTreeAboveTheTableInTheProjectDock)
{
    MainPanel panel({}, standardBase());
    // Fatal, because the two lookups below need both widgets to exist.
    ASSERT_EQ(panel.splitter_2->count(), 2);
    EXPECT_EQ(panel.splitter_2->widget(0), panel.treeWidget_PE);
    EXPECT_EQ(panel.splitter_2->widget(1), panel.tableWidget_PE);
    EXPECT_EQ(panel.treeWidget_PE->objectName(), "treeWidget_PE");
    EXPECT_EQ(panel.tableWidget_PE->objectName(), "tableWidget_PE");
    EXPECT_EQ(panel.treeWidget_PE->columnCount(), 1);
    EXPECT_EQ(panel.treeWidget_PE->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_EQ(panel.treeWidget_PE->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(panel.tableWidget_PE->horizontalHeader(), panel.header);
    EXPECT_EQ(panel.tableWidget_PE->selectionBehavior(), QAbstractItemView::SelectRows);
    // Together with SelectRows this means that at most one whole row is selected.
    EXPECT_EQ(panel.tableWidget_PE->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(panel.tableWidget_PE->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_EQ(panel.tableWidget_PE->gridStyle(), Qt::DashLine);
    EXPECT_TRUE(panel.header->stretchLastSection());
    EXPECT_EQ(panel.tabTree->currentIndex(), 0);
    // treeRoot and the tree widget have to agree: no registered folders and no top-level items.
    EXPECT_TRUE(panel.treeRoot.isEmpty());
    EXPECT_EQ(panel.treeWidget_PE->topLevelItemCount(), 0);
    EXPECT_EQ(panel.tableWidget_PE->model(), nullptr);
    // The console dock starts hidden; its path field shows the working folder.
    EXPECT_TRUE(panel.dockWidget->isHidden());
    EXPECT_TRUE(panel.lineEdit_ipcwd->isReadOnly());
    // Qt keeps paths with "/", while the field shows the platform's own separators, so the
    // expected text is converted too.
    EXPECT_EQ(panel.lineEdit_ipcwd->text(), QDir::toNativeSeparators(QDir::currentPath()));
    EXPECT_TRUE(panel.mdiMain->subWindowList().isEmpty());
}

// On the frameless base the menu bar doubles as the title bar, so the title is an entry of the bar
// and has to follow the window's title.
TEST(MainPanel, FramelessBaseCarriesTheTitleEntryAndMirrorsTheTitle)
{
    MainPanel panel({}, framelessBase());
    auto *frameless = qobject_cast<VLMFramelessWindow *>(panel.window());
    ASSERT_NE(frameless, nullptr);
    EXPECT_TRUE(panel.window()->windowFlags() & Qt::FramelessWindowHint);
    auto *bar = qobject_cast<FramelessMenuBar *>(panel.menubar);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(frameless->titleBar(), bar);
    QAction *title = panel.titleAction();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->objectName(), "labelmenu");
    EXPECT_EQ(title->text(), "Velmora");
    // Disabled because the entry is only a label and must not react to clicks.
    EXPECT_FALSE(title->isEnabled());
    EXPECT_EQ(panel.menubar->actions().last(), title);   // right after Help
    // The title is the ninth entry and is left out here, so the first eight can be compared with
    // the plain window's menus.
    EXPECT_EQ(entryTexts(panel.menubar).mid(0, 8),
              (QStringList{"File", "Edit", "Data", "Plot", "Analysis", "View", "Tool", "Help"}));
    // The corner icon shows the window icon.
    EXPECT_FALSE(bar->icon->pixmap().isNull());
    EXPECT_EQ(panel.window()->size(), QSize(1366, 768));

    // The call goes through the panel, which updates the window and the title entry together.
    panel.setWindowTitle(QStringLiteral("Velmora - untitled.vlm"));
    EXPECT_EQ(panel.window()->windowTitle(), "Velmora - untitled.vlm");
    EXPECT_EQ(title->text(), "Velmora - untitled.vlm");
}

// A project or item name is free text: the title entry and the window's title show it
// as it is, "&" (a mnemonic in an entry's text) and "[*]" (Qt's place of the unsaved
// mark in a window title) included.
TEST(MainPanel, TheTitleShowsNamesWithAmpersandsAndMarksAsTheyAre)
{
    MainPanel panel({}, framelessBase());
    // Creates the native window; before that windowHandle() is null and the title check below
    // could not run.
    panel.window()->winId();   // the title the window system is given
    QAction *title = panel.titleAction();
    ASSERT_NE(title, nullptr);
    // Unescaped, "Tom&Jerry" would be drawn as "TomJerry", "R&&D" as "R&D", and "[*]" would vanish
    // from the window title. Qt shows a doubled "[*][*]" as a single "[*]", hence the case with
    // two in a row.
    for (const char *text : {"Velmora    Tom&Jerry.vlm*", "Velmora    R&&D.vlm", "Velmora    a[*]b.vlm",
                             "Velmora    [*][*]&", "Velmora    untitled.vlm*"}) {
        SCOPED_TRACE(text);
        panel.setWindowTitle(QString::fromUtf8(text));
        EXPECT_EQ(title->iconText(), QString::fromUtf8(text)) << "as the menu bar draws it";
        // The window handle's title is the text after Qt has handled "[*]"; windowTitle() would
        // return the string as it was set and prove nothing.
        EXPECT_EQ(panel.window()->windowHandle()->title(), QString::fromUtf8(text));
    }
}

// The title entry depends on the style name and not on the window class, so a plain window with
// the style "frameless" has one.
TEST(MainPanel, AStyleOtherThanDefaultOnThePlainWindowStillGetsTheTitleEntry)
{
    // "frameless" where the system forces the plain window (macOS).
    const WindowBase darwin = chooseWindowBase(QStringLiteral("frameless"), QStringLiteral("Darwin"));
    MainPanel panel({}, darwin);
    EXPECT_EQ(qobject_cast<VLMFramelessWindow *>(panel.window()), nullptr);
    ASSERT_NE(panel.titleAction(), nullptr);
    EXPECT_EQ(panel.menubar->actions().last(), panel.titleAction());
    EXPECT_FALSE(panel.window()->windowIcon().isNull());

    MainPanel plain({}, standardBase());
    // Without a title entry, setting the title must still work and reach the window.
    plain.setWindowTitle(QStringLiteral("Only the title"));
    EXPECT_EQ(plain.window()->windowTitle(), "Only the title");
}

// Goes from English to Chinese and back. Texts are looked up anew from their source on each
// resetText(), so an already translated label must not serve as the next lookup key.
TEST(MainPanel, ResetTextFollowsTheInstalledTranslator)
{
    MainPanel panel({}, standardBase());
    // The translation lives in the embedded resources, which have to be registered before load()
    // can find it.
    lang_resources::qInitResources();
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QString::fromLatin1(lang_resources::kChineseTranslation)));
    const QString newProject = chinese.translate("MainPanel", "New Project");
    const QString file = chinese.translate("MainPanel", "File");
    // translate() returns an empty string for an unknown text, so this makes sure that the
    // comparisons below have a real translation to check.
    ASSERT_FALSE(newProject.isEmpty());

    QCoreApplication::installTranslator(&chinese);
    panel.resetText();
    panel.resetText();   // twice is the same as once
    // Removing the translator does not change the labels by itself: the checks that follow still
    // expect Chinese until resetText() runs again.
    QCoreApplication::removeTranslator(&chinese);
    VLMAction *action = panel.actionContainer.value("actionnewpj");
    EXPECT_EQ(action->text(), newProject);
    EXPECT_EQ(action->toolTip(), newProject);
    EXPECT_EQ(panel.menuContainer.value("menuFile")->title(), file);
    const QList<QAction *> styles = panel.menuContainer.value("menuWindowstyle")->actions();
    EXPECT_EQ(entryTexts(panel.menuContainer.value("menuWindowstyle")),
              (QStringList{chinese.translate("MainPanel", "default"), chinese.translate("MainPanel", "frameless")}));
    // The entry's data keeps the untranslated style name, so code that reads the choice does not
    // depend on the language.
    EXPECT_EQ(styles.value(0)->data().toString(), "default");
    EXPECT_EQ(styles.value(1)->data().toString(), "frameless");

    panel.resetText();
    EXPECT_EQ(entryTexts(panel.menuContainer.value("menuWindowstyle")), (QStringList{"default", "frameless"}));
    EXPECT_EQ(action->text(), "New Project");
    EXPECT_EQ(action->toolTip(), "New Project");
    EXPECT_EQ(panel.menuContainer.value("menuFile")->title(), "File");
    // Translations are found by the exact source text, so these spellings are lookup keys as well
    // as labels.
    EXPECT_EQ(panel.menuContainer.value("menuAppearance")->title(), "Apperarance");
    EXPECT_EQ(panel.actionContainer.value("actionExpandAall")->text(), "ExpandAall");
}

// Covers three uses of the helper: no menu and no callback, both of them given, and a menu name
// that does not exist.
TEST(MainPanel, AddOneActionChecksItsMenuAndConnectsOnlyWhatItNames)
{
    MainPanel panel({}, standardBase());
    // An empty menu name means no menu and is not an error, unlike the unknown name further down.
    VLMAction *bare = panel.addoneAction(QStringLiteral("actionBare"), QStringLiteral("Bare"), QString());
    EXPECT_FALSE(bare->isCheckable());
    EXPECT_TRUE(bare->shortcut().isEmpty());
    bare->trigger();   // connected to nothing
    EXPECT_TRUE(bare->associatedObjects().isEmpty());

    VLMAction *checkable = panel.addoneAction(QStringLiteral("actionCheck"), QStringLiteral("Check"),
                                              QStringLiteral("menuTool"), true, QStringLiteral("expandall"));
    EXPECT_TRUE(checkable->isCheckable());
    EXPECT_EQ(panel.menuContainer.value("menuTool")->actions().last(), checkable);
    // expandall needs a folder to act on; without one the trigger would have no visible effect.
    panel.treeInit(FolderTree{{QStringLiteral("Folder1"), {QStringLiteral("Data")}}});
    checkable->trigger();
    EXPECT_TRUE(panel.treeRoot.value("Folder1").id->isExpanded());

    // Actions are children of the window, so equal counts before and after the throw show that the
    // failed call left no stray action behind.
    const int before = panel.window()->findChildren<VLMAction *>().size();
    EXPECT_THROW(panel.addoneAction(QStringLiteral("actionLost"), QStringLiteral("Lost"), QStringLiteral("menuNowhere")),
                 KeyError);
    EXPECT_EQ(panel.window()->findChildren<VLMAction *>().size(), before);
}

// Removes one required key at a time; the constructor has to report each with a KeyError instead
// of building a half-configured window.
TEST(MainPanel, ConstructionFailsWithoutItsSettings)
{
    // The settings are shared by all tests in this process, so the value is kept and put back.
    const Value pltstyle = setting("matplotlib", "pltstyle");
    setSetting("matplotlib", "pltstyle", Value());
    EXPECT_THROW(MainPanel({}, standardBase()), KeyError);
    // Restored before the next key is removed, so that the second KeyError can only come from the
    // missing theme.
    setSetting("matplotlib", "pltstyle", pltstyle);

    const Value theme = setting("General", "theme");
    setSetting("General", "theme", Value());
    EXPECT_THROW(MainPanel({}, standardBase()), KeyError);
    setSetting("General", "theme", theme);
    // Shows that putting both values back is enough and that the failed attempts left nothing that
    // blocks a new panel.
    EXPECT_NO_THROW(MainPanel({}, standardBase()));
}

// Looks at the window after layout, where isVisible() also depends on the parents, while the
// construction tests check only the hidden flags.
TEST(MainPanel, ShowsWhatAUserSeesAtStart)
{
    MainPanel panel({}, standardBase());
    panel.update_theme_event();
    panel.window()->show();
    // Menu geometry and widget sizes are settled only once the show and layout events have run.
    settle();
    QMainWindow *w = panel.window();
    EXPECT_TRUE(panel.menubar->isVisible());
    // An entry with an empty rectangle is not drawn, for example when the bar has no room for it.
    for (QAction *menu : panel.menubar->actions())
        EXPECT_FALSE(panel.menubar->actionGeometry(menu).isEmpty()) << menu->text().toStdString();
    for (QToolBar *bar : {panel.toolBar1, panel.toolBar2, panel.toolBar3, panel.toolBar5, panel.toolBar6})
        EXPECT_TRUE(bar->isVisible()) << bar->objectName().toStdString();
    EXPECT_FALSE(panel.toolBar4->isVisible());
    EXPECT_TRUE(panel.dockWidget_2->isVisible());
    EXPECT_FALSE(panel.dockWidget->isVisible());
    EXPECT_TRUE(panel.treeWidget_PE->isVisible());
    EXPECT_TRUE(panel.tableWidget_PE->isVisible());
    EXPECT_TRUE(panel.statusbar->isVisible());
    EXPECT_FALSE(panel.statusbar->pbt_update->isVisible());
    // Every visible tool bar button shows an icon.
    for (QToolBar *bar : {panel.toolBar1, panel.toolBar2, panel.toolBar3, panel.toolBar5, panel.toolBar6})
        for (QAction *a : bar->actions())
            EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
    // The document area fills the middle, between the project dock and the right edge.
    EXPECT_GT(panel.mdiMain->width(), w->width() / 2);
}

// The Log page holds the file's path as its first line, then the whole file as it
// stands, line for line: long files, blank lines, Windows line ends, non-Latin text, an
// empty file, and a click that replaces what an earlier click showed.
TEST(MainPanel, LogPageShowsThePathThenTheWholeFileLineForLine)
{
    TempDir dir;
    QByteArray many;
    for (int i = 0; i < 3000; ++i)
        many += "2027-01-01 12:00:00 - INFO - line " + QByteArray::number(i) + (i % 7 ? "" : " \xe9\x9d\x99\xe6\x80\x81") + "\n";
    // bytes and shown differ only in the "crlf" case, where each "\r\n" counts as one line end.
    const struct {
        const char *name;
        QByteArray bytes;
        QString shown;   // the file's text as the page shows it, after the path
    } cases[] = {
        {"many", many, QString::fromUtf8(many)},
        {"blank lines", "a\n\n\nb\n\n", "a\n\n\nb\n\n"},
        {"crlf", "one\r\ntwo\r\n", "one\ntwo\n"},
        {"no final line end", "only", "only"},
        {"empty", "", ""},
        {"markup", "<b>not bold</b> &amp;\n", "<b>not bold</b> &amp;\n"},
    };
    MainPanel panel({}, standardBase());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own file but uses the same page, so text left over from the case
        // before would fail the comparison.
        panel.logfile = dir.file(QStringLiteral("run %1.log").arg(QString::fromLatin1(c.name)));
        writeBytes(panel.logfile, c.bytes);
        // Index 1 is the tab that loads the log; index 0, used further down, leaves the page
        // alone.
        panel.updatelog(1);
        const QTextDocument *page = panel.logtextBrowser->document();
        EXPECT_EQ(page->toPlainText(), panel.logfile + "\n" + c.shown);
        EXPECT_EQ(page->firstBlock().text(), panel.logfile);
        // The path takes one block and the text has one more than its line ends. For
        // "a\n\n\nb\n\n" that is 2 + 5 = 7 blocks; for the empty file it is 2, the second one
        // blank.
        EXPECT_EQ(page->blockCount(), 2 + c.shown.count(QLatin1Char('\n')));
        // toHtml() writes a literal "<" as "&lt;", so a "<b>" in its output would mean that the
        // log text had been read as markup.
        EXPECT_EQ(page->toHtml().contains("<b>"), false);
        EXPECT_TRUE(panel.logtextBrowser->isReadOnly());
    }
    // The other tab leaves the page as it is; a file that cannot be read shows its path.
    panel.updatelog(0);
    EXPECT_EQ(panel.logtextBrowser->document()->firstBlock().text(), panel.logfile);
    panel.logfile = dir.file("missing.log");
    panel.updatelog(1);
    // No line end follows the path here, whereas an empty file that can be read gives the path
    // plus one line end.
    EXPECT_EQ(panel.logtextBrowser->document()->toPlainText(), panel.logfile);
}

} // namespace
} // namespace velmora::test
