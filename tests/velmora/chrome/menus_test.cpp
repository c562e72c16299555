// Menus, actions, action groups and the status bar.
#include "velmora/widget/basewidget/vlmqtpanel.h"

#include "chrometest.h"

#include <QActionGroup>
#include <QDesktopServices>
#include <QHelpEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// A menu subclass with a class name of its own.
class OtherMenu : public VLMMenu {
    Q_OBJECT
public:
    using VLMMenu::VLMMenu;
};

TEST(ChromeMenus, ClassesCarryTenPointFontAndMenuItsBorderlessRule)
{
    VLMMenu menu;
    VLMAction action;
    // host has to outlive bar. Locals are destroyed in reverse order, so bar leaves its parent
    // first; declared the other way round, host would delete a child that lives on the stack.
    QWidget host;
    VLMMeauBar bar(&host);
    EXPECT_EQ(menu.font().pointSize(), 10);
    EXPECT_EQ(action.font().pointSize(), 10);
    EXPECT_EQ(bar.font().pointSize(), 10);
    EXPECT_EQ(menu.font().family(), QFont().family());
    EXPECT_TRUE(menu.hasMouseTracking());
    EXPECT_TRUE(bar.styleSheet().isEmpty());
    EXPECT_STREQ(menu.metaObject()->className(), "VLMMenu");
    EXPECT_TRUE(action.text().isEmpty());
    EXPECT_EQ(bar.parent(), &host);

    // The class rule removes the menu's own panel outline: the left edge pixel of a
    // VLMMenu is not the style's outline colour. A subclass with another class name
    // keeps the outline, as a plain menu does.
    OtherMenu other;
    QMenu plain;
    // Draws the menu into an image without opening it. The entry gives it some content, and
    // polishing comes before sizeHint() so that the style sheet already counts in the size.
    // Sampling at x = 0 and half the height keeps clear of the corners.
    const auto edge = [](QMenu &m) {
        m.addAction(QStringLiteral("Entry"));
        m.ensurePolished();
        m.resize(m.sizeHint());
        const QImage image = m.grab().toImage();
        return image.pixelColor(0, image.height() / 2);
    };
    // The reference colour is measured from a plain QMenu, so no colour of a particular style is
    // assumed.
    const QColor outline = edge(plain);
    EXPECT_NE(edge(menu), outline);
    EXPECT_EQ(edge(other), outline);
}

TEST(ChromeMenus, GroupOfEntries)
{
    struct Case {
        QStringList texts;
        bool exclusive;
    };
    // An empty list must still create its group: one group, no actions, and the loop over the
    // entries does not run. The non-exclusive case also expects its first entry to start checked.
    for (const Case &c : {Case{{}, true}, Case{{"one"}, true}, Case{{"a", "b", "c"}, true}, Case{{"a", "b"}, false}}) {
        SCOPED_TRACE(c.texts.join(',').toStdString());
        VLMMenu menu;
        int calls = 0;
        addgroupaction(&menu, c.texts, c.exclusive, nullptr, [&](bool) { ++calls; });
        const auto groups = menu.findChildren<QActionGroup *>(Qt::FindDirectChildrenOnly);
        ASSERT_EQ(groups.size(), 1);
        EXPECT_EQ(groups[0]->isExclusive(), c.exclusive);
        const QList<QAction *> actions = menu.actions();
        ASSERT_EQ(actions.size(), c.texts.size());
        for (qsizetype i = 0; i < actions.size(); ++i) {
            EXPECT_EQ(actions[i]->text(), c.texts[i]);
            EXPECT_TRUE(actions[i]->isCheckable());
            EXPECT_EQ(actions[i]->isChecked(), i == 0);
            EXPECT_EQ(actions[i]->actionGroup(), groups[0]);
            EXPECT_NE(qobject_cast<VLMAction *>(actions[i]), nullptr);
        }
        // The initial check of the first entry must not reach the callback.
        EXPECT_EQ(calls, 0);
    }
}

TEST(ChromeMenus, ExclusiveGroupMovesTheCheckAndReportsTheState)
{
    VLMMenu menu;
    QObject owner;
    QList<bool> states;
    addgroupaction(&menu, {"light", "dark", "blue"}, true, &owner, [&](bool checked) { states << checked; });
    const QList<QAction *> actions = menu.actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[2]->parent(), &owner);
    actions[2]->trigger();
    EXPECT_FALSE(actions[0]->isChecked());
    EXPECT_TRUE(actions[2]->isChecked());
    // The list holds one true and no false: entry 0 losing its check to entry 2 is not reported.
    EXPECT_EQ(states, QList<bool>{true});
    actions[2]->trigger(); // choosing the checked entry keeps it checked
    EXPECT_TRUE(actions[2]->isChecked());
}

TEST(ChromeMenus, NonExclusiveEntriesToggleOnTheirOwn)
{
    VLMMenu menu;
    addgroupaction(&menu, {"a", "b"}, false);
    const QList<QAction *> actions = menu.actions();
    actions[1]->trigger(); // no callback: nothing connected, nothing fails
    // The checks go from on/off to on/on, then to off/on after the next trigger: neither entry
    // affects the other.
    EXPECT_TRUE(actions[0]->isChecked());
    EXPECT_TRUE(actions[1]->isChecked());
    actions[0]->trigger();
    EXPECT_FALSE(actions[0]->isChecked());
}

TEST(ChromeMenus, EntriesWithoutParentLiveWithTheMenu)
{
    auto *menu = new VLMMenu;
    addgroupaction(menu, {"a", "b"});
    // QPointer turns null when its object is destroyed, which makes the deletion visible below.
    // value(0) gives a null pointer for an empty list, so a missing entry fails the assertion
    // instead of reading out of range.
    QPointer<QAction> first = menu->actions().value(0);
    ASSERT_TRUE(first);
    delete menu;
    EXPECT_TRUE(first.isNull());
}

// ---- status bar ----

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls the handler by its name through the meta-object, so this must stay an
    // invokable slot taking a QUrl.
    void open(const QUrl &url) { urls << url; }
};

TEST(ChromeStatusbar, NewBarShowsPlaceholderAndHidesTheUpdateButton)
{
    QWidget window;
    auto *bar = new VlmStatusbar(&window);
    window.resize(600, 40);
    // The window has no layout, so the bar is placed by hand.
    bar->setGeometry(0, 0, 600, bar->sizeHint().height());
    window.show();
    test::settle();
    EXPECT_EQ(bar->memlabel->text(), "Test");
    EXPECT_TRUE(bar->memlabel->isVisible());
    // Showing a window also shows its children unless they were hidden explicitly, so this proves
    // that the bar hides the button itself.
    EXPECT_FALSE(bar->pbt_update->isVisible());
    EXPECT_GE(bar->height(), 25);
    EXPECT_GE(bar->minimumHeight(), 25);
    EXPECT_EQ(bar->pbt_update->size(), QSize(25, 25));
    EXPECT_TRUE(bar->pbt_update->isFlat());
    EXPECT_TRUE(bar->pbt_update->text().isEmpty());
    EXPECT_EQ(bar->pbt_update->toolTip(), "New Version is available!");
    // The label sits at the right end.
    EXPECT_GT(bar->memlabel->geometry().center().x(), bar->width() / 2);

    bar->pbt_update->show();
    test::settle();
    EXPECT_LT(bar->memlabel->geometry().right(), bar->pbt_update->geometry().left());
    // right() is x + width - 1, so a 25-pixel button flush with the end of a 600-pixel bar gives
    // 600 - 599 = 1. The limit of 25 thus allows a gap of up to 24 pixels.
    EXPECT_LE(bar->width() - bar->pbt_update->geometry().right(), 25);
}

TEST(ChromeStatusbar, UpdatememShowsTheTextUnchanged)
{
    VlmStatusbar bar;
    for (const QString &text : {QString(), QStringLiteral("CPU: 3.5% MEM: 120.25 MB"), QStringLiteral("  <b>x</b>  ")}) {
        bar.updatemem(text);
        EXPECT_EQ(bar.memlabel->text(), text);
    }
}

TEST(ChromeStatusbar, EachClickOpensTheInstallationPageOnce)
{
    UrlCatcher catcher;
    // Both schemes are caught, so the clicks start no browser whichever of the two the page uses.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    QWidget window;
    auto *bar = new VlmStatusbar(&window);
    window.show();
    bar->pbt_update->show();
    QTest::mouseClick(bar->pbt_update, Qt::LeftButton);
    QTest::mouseClick(bar->pbt_update, Qt::LeftButton);
    // The handlers are global and point to the local catcher. They are removed before the
    // assertion, which returns from the test when it fails and would leave them dangling.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls[0], installationPage());
    EXPECT_TRUE(catcher.urls[0].isValid());
    EXPECT_TRUE(bar->pbt_update->isVisible());
}

TEST(ChromeStatusbar, HoveringTheButtonShowsItsToolTip)
{
    QWidget window;
    auto *bar = new VlmStatusbar(&window);
    window.resize(300, 40);
    window.show();
    bar->pbt_update->show();
    test::settle();
    const QPoint at(5, 5);
    // Sending the help event directly avoids waiting for the hover delay. It needs the same point
    // in button and in screen coordinates, and sendEvent() returns only after it is handled, so
    // the text can be read at once.
    QHelpEvent help(QEvent::ToolTip, at, bar->pbt_update->mapToGlobal(at));
    QCoreApplication::sendEvent(bar->pbt_update, &help);
    EXPECT_EQ(QToolTip::text(), "New Version is available!");
    // The tool tip is shared by the whole application, so it is hidden before other tests run.
    QToolTip::hideText();
}

} // namespace
} // namespace velmora

#include "menus_test.moc"
