// The menu and action catalogue as data: shapes, names, parents, callbacks, icons
// and translations.
#include "guitest.h"

#include "velmora/lang/lang_resources.h"

#include <QFile>
#include <QSet>
#include <QTranslator>

#include <gtest/gtest.h>

#include <set>

namespace velmora::test {
namespace {

// Catalogue rows hold C strings that may be null, such as a separator's obname. Null becomes a
// null QString, which equals an empty one. Comparing QStrings also compares the characters, where
// comparing the raw pointers would compare addresses.
QString text(const char *s) { return s ? QString::fromUtf8(s) : QString(); }

std::vector<const MenuRow *> allMenus()
{
    // The order of the tables matters: the parent check below accepts only parents that came
    // earlier in this list. The pointers refer to the tables' own rows and rely on those rows
    // outliving this call.
    std::vector<const MenuRow *> rows;
    for (auto table : {MainPanel::menuBarmenu(), MainPanel::menuBarsubmenus(), MainPanel::menufiggroupmenu(),
                       MainPanel::menuanalysismenu()})
        for (const MenuRow &row : table)
            rows.push_back(&row);
    return rows;
}

std::vector<const ActionRow *> allActions()
{
    // Visible rows come first, then hidden ones. Separators are included, so a caller that reads
    // names or texts has to skip them.
    std::vector<const ActionRow *> rows;
    for (auto table : {MainPanel::actions(), MainPanel::hiddenactions()})
        for (const ActionRow &row : table)
            rows.push_back(&row);
    return rows;
}

TEST(Catalogue, TablesHaveTheirSizesAndTheRosterJoinsThemInOrder)
{
    EXPECT_EQ(MainPanel::menuBarmenu().size(), 8u);
    EXPECT_EQ(MainPanel::menuBarsubmenus().size(), 3u);
    EXPECT_EQ(MainPanel::menufiggroupmenu().size(), 9u);
    EXPECT_EQ(MainPanel::menuanalysismenu().size(), 0u);
    EXPECT_EQ(MainPanel::figaction().size(), 43u);
    EXPECT_EQ(MainPanel::fileaction().size(), 13u);
    EXPECT_EQ(MainPanel::dataaction().size(), 5u);
    EXPECT_EQ(MainPanel::analysisaction().size(), 3u);
    EXPECT_EQ(MainPanel::toolwidaction().size(), 14u);
    EXPECT_EQ(MainPanel::hiddenactions().size(), 21u);

    std::vector<const ActionRow *> joined;
    for (auto table : {MainPanel::fileaction(), MainPanel::dataaction(), MainPanel::figaction(),
                       MainPanel::analysisaction(), MainPanel::toolwidaction()})
        for (const ActionRow &row : table)
            joined.push_back(&row);
    const auto roster = MainPanel::actions();
    // 13 + 5 + 43 + 3 + 14 = 78, with the file rows first and the figure rows third. The size is
    // asserted because the loop uses the roster's positions to index joined.
    ASSERT_EQ(roster.size(), 78u);
    for (size_t i = 0; i < roster.size(); ++i) {
        EXPECT_EQ(text(roster[i].obname), text(joined[i]->obname)) << i;
        EXPECT_EQ(text(roster[i].text), text(joined[i]->text)) << i;
    }
    EXPECT_EQ(text(roster.front().obname), "actionnewpj");
    EXPECT_EQ(text(roster.back().text), "About");

    // Separators stand at places 6, 10 and 13 of the File menu and nowhere else.
    std::vector<size_t> separators;
    for (size_t i = 0; i < roster.size(); ++i)
        if (roster[i].isSeparator()) {
            // Places count from 1. The 13 file rows open the roster, so a place in the roster is
            // also the place in the File menu, and the last separator closes that menu's rows.
            separators.push_back(i + 1);
            EXPECT_EQ(text(roster[i].menu), "menuFile");
            EXPECT_EQ(roster[i].obname, nullptr);
        }
    EXPECT_EQ(separators, (std::vector<size_t>{6, 10, 13}));
}

TEST(Catalogue, NamesAreUniqueAndEveryParentAndMenuExists)
{
    // Filled while walking, so a parent must stand before its children. That lets the menus be
    // created in table order with each parent already there. A parent in a later table fails just
    // like an unknown one.
    QSet<QString> menus;
    for (const MenuRow *row : allMenus()) {
        const QString parent = text(row->parent);
        if (parent != u"menubar") {
            EXPECT_TRUE(menus.contains(parent)) << row->obname << " names a later or unknown parent " << row->parent;
        }
        EXPECT_FALSE(menus.contains(text(row->obname))) << row->obname;
        menus.insert(text(row->obname));
    }
    // 8 + 3 + 9 + 0 = 20. The set holds each name once, so a duplicate would also make this count
    // fall short.
    EXPECT_EQ(menus.size(), 20);
    for (const MenuRow &row : MainPanel::menuBarmenu()) {
        EXPECT_EQ(text(row.parent), "menubar");
        EXPECT_EQ(row.ico, nullptr);
    }

    // Object names: unique but for the two window-style rows, which share one.
    std::map<QString, int> uses;
    QSet<QString> visible;
    for (const ActionRow &row : MainPanel::actions())
        if (!row.isSeparator()) {
            ++uses[text(row.obname)];
            visible.insert(text(row.obname));
        }
    // Every name may occur once, except the shared window-style name, which must occur exactly
    // twice.
    for (const auto &[name, count] : uses)
        EXPECT_EQ(count, name == u"actionwinstyle1" ? 2 : 1) << name.toStdString();
    for (const ActionRow &row : MainPanel::hiddenactions()) {
        EXPECT_FALSE(visible.contains(text(row.obname))) << row.obname;
        EXPECT_EQ(row.menu, nullptr) << row.obname;
        // Inserting inside the loop means that a hidden row is checked against the visible names
        // and also against the hidden rows before it.
        visible.insert(text(row.obname));
    }

    // Every menu an action names is a catalogue menu, and no action names menuEdit
    // or the theme submenu.
    for (const ActionRow *row : allActions()) {
        if (row->menu) {
            EXPECT_TRUE(menus.contains(text(row->menu))) << row->obname;
            EXPECT_NE(text(row->menu), "menuEdit");
            EXPECT_NE(text(row->menu), "menuAppearance");
        }
        EXPECT_FALSE(row->checkable);
    }
}

TEST(Catalogue, EveryCallbackHasExactlyOneProvider)
{
    const QStringList shell = MainPanel::shellCallbackNames();
    const QStringList controller = MainPanel::controllerCallbackNames();
    const QStringList console = MainPanel::consoleCallbackNames();
    QSet<QString> providers;
    // One set takes in all three lists, so a name repeated within a list is caught as well as one
    // shared between two lists.
    for (const QStringList *list : {&shell, &controller, &console})
        for (const QString &name : *list) {
            EXPECT_FALSE(providers.contains(name)) << name.toStdString() << " is listed twice";
            providers.insert(name);
        }

    QSet<QString> used;
    for (const ActionRow *row : allActions())
        if (row->callback) {
            // Collected for the reverse check below. Together the two directions make the used and
            // the provided names the same set.
            used.insert(text(row->callback));
            EXPECT_TRUE(providers.contains(text(row->callback))) << row->callback << " has no provider";
        }
    // No list names a slot that no row uses.
    for (const QString &name : providers)
        EXPECT_TRUE(used.contains(name)) << name.toStdString() << " is not used by any row";

    // Only "Recent Project" and the separators are connected to nothing.
    for (const ActionRow &row : MainPanel::actions())
        if (!row.isSeparator() && !row.callback) {
            EXPECT_EQ(text(row.obname), "actionopenRecent");
        }
}

TEST(Catalogue, OnlyTheFirstThreeFileRowsCarryShortcuts)
{
    // The whole map is compared, so a shortcut on any other row, visible or hidden, fails the test
    // just as a missing or changed one does.
    std::map<QString, QString> shortcuts;
    for (const ActionRow *row : allActions())
        if (row->shortcut)
            shortcuts[text(row->obname)] = text(row->shortcut);
    EXPECT_EQ(shortcuts, (std::map<QString, QString>{
                             {"actionnewpj", "ctrl+N"}, {"actionopenpj", "ctrl+O"}, {"actionSave", "ctrl+S"}}));
}

TEST(Catalogue, EveryIconNameExistsInEveryIconStyle)
{
    // Themes may share an icon style and rows may share an icon name. The sets reduce the work to
    // each pair of style and name once.
    std::set<QString> styles;
    for (const ThemeEntry &theme : stylelist())
        styles.insert(theme.icostyle);
    std::set<QString> names;
    for (const ActionRow *row : allActions())
        if (row->ico)
            names.insert(text(row->ico));
    for (const MenuRow *row : allMenus())
        if (row->ico)
            names.insert(text(row->ico));
    // The icons are looked up in Qt's resource system, which finds them only after they have been
    // registered.
    initResources();
    for (const QString &style : styles)
        for (const QString &name : names)
            EXPECT_TRUE(QFile::exists(iconPath(style, name))) << iconPath(style, name).toStdString();
    // The rows the tables leave without icon.
    std::set<QString> bare;
    // Comparing the full set catches both a row that lost its icon and one that gained one. The
    // two window-style rows share a name and would appear here as one.
    for (const ActionRow *row : allActions())
        if (!row->isSeparator() && !row->ico)
            bare.insert(text(row->obname));
    EXPECT_EQ(bare, (std::set<QString>{"actionsnspair", "actiondrawpsd", "actionwinstyle1", "actionChinese",
                                        "actionEnglish", "actionSetpltstyle", "actionopentestmodel",
                                        "actioncheckupdate", "actionDropfittedSignal"}));
}

TEST(Catalogue, EveryTextHasAChineseTranslation)
{
    lang_resources::qInitResources();
    // The translator is loaded and asked directly, never installed, so the application's own texts
    // stay as they are for other tests.
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QString::fromLatin1(lang_resources::kChineseTranslation)));
    // translate() returns an empty result when it finds no entry. The lookup uses the context
    // "MainPanel" and the exact source text, so changing a title in the tables without updating
    // the translation fails here.
    auto translated = [&chinese](const char *source) { return !chinese.translate("MainPanel", source).isEmpty(); };
    for (const MenuRow *row : allMenus())
        EXPECT_TRUE(translated(row->title)) << row->title;
    // The window styles too: their entries store the style's name, not the text shown.
    for (const ActionRow *row : allActions()) {
        if (row->isSeparator())
            continue;
        EXPECT_TRUE(translated(row->text)) << row->text;
    }
}

} // namespace
} // namespace velmora::test
