// Window base choice, themes, icons, window style and plotting style.
#include "guitest.h"

#include "plot/figure.h"
#include "plot/rcparams.h"
#include "velmora/config/configparams.h"
#include "velmora/widget/basewidget/aboutDlg.h"

#include <QActionGroup>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QStandardItemModel>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace velmora::test {
namespace {

// One row of the table below: stored and system go in, the other three fields are the expected
// answer. stored is optional because a missing setting and an empty one differ: on Windows the
// missing one gives the frameless base, the empty one the plain base.
struct BaseCase {
    std::optional<QString> stored;
    const char *system;
    bool frameless;
    const char *windowstyle;
    bool store;
};

TEST(WindowBase, ChoosesThePairByStyleAndSystem)
{
    // The system name picks the style only when nothing is stored: Windows and Linux get
    // "frameless", the other two names "default", and store asks for the choice to be written
    // back. A stored value keeps its exact text and is not written back. The match is
    // case-sensitive, so "Frameless" on Windows comes back unchanged in windowstyle but with
    // frameless false. On Darwin even a stored "frameless" keeps its text while the plain base is
    // used.
    const BaseCase cases[] = {
        {std::nullopt, "Windows", true, "frameless", true},
        {std::nullopt, "Linux", true, "frameless", true},
        {std::nullopt, "Darwin", false, "default", true},
        {std::nullopt, "FreeBSD", false, "default", true},
        {QString("frameless"), "Linux", true, "frameless", false},
        {QString("frameless"), "Windows", true, "frameless", false},
        {QString("frameless"), "Darwin", false, "frameless", false},
        {QString("default"), "Linux", false, "default", false},
        {QString("Frameless"), "Windows", false, "Frameless", false},
        {QString(""), "Windows", false, "", false},
    };
    for (const BaseCase &c : cases) {
        const WindowBase base = chooseWindowBase(c.stored, QString::fromLatin1(c.system));
        const std::string label = c.stored.value_or("<none>").toStdString() + " on " + c.system;
        EXPECT_EQ(base.frameless, c.frameless) << label;
        EXPECT_EQ(base.windowstyle, c.windowstyle) << label;
        EXPECT_EQ(base.store, c.store) << label;
    }
}

TEST(WindowBase, TheProcessChoiceFollowsTheStoredSetting)
{
    // The defaults store "default": the plain window, nothing written back.
    const WindowBase &base = windowBase();
    // Addresses are compared, not values: two calls must hand out the same object, so the choice
    // cannot differ between callers within one process.
    EXPECT_EQ(&base, &windowBase());
    EXPECT_FALSE(base.frameless);
    EXPECT_EQ(base.windowstyle, "default");
    EXPECT_FALSE(base.store);
}

// QIcon has no equality operator, so icons are compared by their pixels. The fixed 24 x 24 size
// makes both sides rasterise alike.
QImage iconImage(const QIcon &icon) { return icon.pixmap(QSize(24, 24)).toImage(); }

// The shell with the theme set to `style` in the settings, as at start.
struct ThemeFixture {
    explicit ThemeFixture(const QString &stored)
    {
        // The setting has to be in place before the panel is built. The constructor stops short of
        // applying the theme, so a test that needs it applied calls update_theme_event() or
        // setqss() itself.
        setSetting("General", "theme", stored);
        panel = std::make_unique<MainPanel>(MainPanel::CallbackTable{}, standardBase());
    }
    // Settings are shared by the whole process, so the theme is put back for the tests that
    // follow. This body runs before the panel member is destroyed.
    ~ThemeFixture() { setSetting("General", "theme", QStringLiteral("lightblue")); }
    std::unique_ptr<MainPanel> panel;
};

TEST(Theme, TheMenuListsEveryThemeExclusivelyWithTheFirstChecked)
{
    ThemeFixture f("lightblue");
    MainPanel &p = *f.panel;
    const QList<QAction *> entries = p.menuContainer.value("menuAppearance")->actions();
    ASSERT_EQ(entries.size(), int(stylelist().size()));
    for (int i = 0; i < entries.size(); ++i) {
        // Menu entries, stylenames() and stylelist() run in the same order. The tests below rely
        // on this when they use one index for an entry and its theme.
        EXPECT_EQ(entries[i]->text(), stylenames()[i]);
        EXPECT_TRUE(entries[i]->isCheckable());
        // update_theme_event() has not run here, so this is the check mark that construction alone
        // leaves.
        EXPECT_EQ(entries[i]->isChecked(), i == 0);
        EXPECT_TRUE(entries[i]->objectName().isEmpty());
        EXPECT_EQ(entries[i]->actionGroup(), p.themeGroup);
    }
    EXPECT_TRUE(p.themeGroup->isExclusive());
    EXPECT_EQ(p.menu_theme_, p.menuContainer.value("menuAppearance"));
    // Not catalogue actions: not registered, not re-translated, no icon.
    for (QAction *entry : entries)
        EXPECT_FALSE(p.actionContainer.values().contains(static_cast<VLMAction *>(entry)));
}

TEST(Theme, StartAppliesTheStoredThemeAndWritesIt)
{
    // The second theme is stored, not the first, because construction already checks the first
    // entry. Only a theme at another place shows that the check mark moves.
    ThemeFixture f(stylenames()[1]);
    MainPanel &p = *f.panel;
    // Construction applies nothing.
    EXPECT_TRUE(p.window()->styleSheet().isEmpty());
    EXPECT_TRUE(p.actionContainer.value("actionCascade")->icon().isNull());

    p.update_theme_event();
    const ThemeEntry &second = stylelist()[1];
    const QList<QAction *> entries = p.menu_theme_->actions();
    for (int i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i]->isChecked(), i == 1);
    EXPECT_EQ(setting("General", "theme").asString(), second.name);
    EXPECT_EQ(setting("General", "iconstyle").asString(), second.icostyle);
    // setting() answers from memory, and a value can sit there without being saved. Reading the
    // file's text as well proves that the theme and its icon style were written.
    const QByteArray file = settingsFileText();
    EXPECT_TRUE(file.contains(("theme = " + second.name).toUtf8())) << file.toStdString();
    EXPECT_TRUE(file.contains(("iconstyle = " + second.icostyle).toUtf8()));
    // The window carries the sheet's full text, so the expected value is read from the theme's own
    // file. The next check rules out that both sides are equal only because they are empty.
    EXPECT_EQ(p.window()->styleSheet(), CommonHelper::readQss(second.qssfile));
    EXPECT_FALSE(p.window()->styleSheet().isEmpty());
    EXPECT_EQ(p.skinstyle(), second.icostyle);
    EXPECT_EQ(iconImage(p.actionContainer.value("actionCascade")->icon()),
              iconImage(QIcon(iconPath(second.icostyle, "cascade"))));
}

TEST(Theme, AnUnknownStoredThemeKeepsTheFirstCheckedAndFallsBack)
{
    ThemeFixture f("no-such-theme");
    MainPanel &p = *f.panel;
    p.update_theme_event();
    EXPECT_TRUE(p.menu_theme_->actions().first()->isChecked());
    // Sheet and icon style must both come from the first entry. A fallback for only one of them
    // would pair one theme's colours with another theme's icons.
    EXPECT_EQ(p.window()->styleSheet(), CommonHelper::readQss(stylelist().front().qssfile));
    EXPECT_EQ(setting("General", "iconstyle").asString(), stylelist().front().icostyle);
}

TEST(Theme, PickingAThemeAppliesItAtOnceEvenWhenAlreadyChecked)
{
    ThemeFixture f("lightblue");
    MainPanel &p = *f.panel;
    p.update_theme_event();
    // The third entry differs from the theme applied just above, so the first trigger is a real
    // change of theme.
    QAction *dark = p.menu_theme_->actions()[2];
    dark->trigger();
    EXPECT_EQ(p.theme.style, dark->text());
    EXPECT_EQ(setting("General", "theme").asString(), dark->text());
    EXPECT_EQ(p.window()->styleSheet(), CommonHelper::readQss(stylelist()[2].qssfile));
    EXPECT_EQ(iconImage(p.menuContainer.value("menuLanguage")->icon()),
              iconImage(QIcon(iconPath(stylelist()[2].icostyle, "language"))));

    // Triggering the checked entry again stores and applies it again.
    setSetting("General", "theme", QStringLiteral("stale"));
    // The stored name and the window's sheet are both spoiled first, so the checks below pass only
    // if the second trigger restores them. For the checked entry of an exclusive group Qt emits
    // triggered but not toggled, so the theme has to be applied on triggered.
    p.window()->setStyleSheet(QString());
    dark->trigger();
    EXPECT_EQ(setting("General", "theme").asString(), dark->text());
    EXPECT_FALSE(p.window()->styleSheet().isEmpty());
}

// ---- readability of every theme ----

double luminance(QColor c)
{
    // Turns an sRGB channel value into linear light: a straight line near black, a power curve
    // above it. Channel 188 is 188 / 255 = 0.737 and becomes about 0.50. The three weights below
    // add up to 1, so a pure grey has the luminance of its single channel.
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The contrast ratio of two colours (1 for equal ones, 21 for black on white).
double contrast(QColor a, QColor b)
{
    const double la = luminance(a), lb = luminance(b);
    // Taking the larger over the smaller makes the argument order irrelevant, and the 0.05 keeps
    // the divisor above zero for black. Grey 188 against black gives (0.50 + 0.05) / 0.05, about
    // 11.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most pixels of the picture have: its background.
QColor background(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb most = 0;
    // Starting below zero lets the first colour counted win at once. An image without pixels
    // leaves most at 0, which becomes black. When two colours are equally frequent, the one the
    // hash yields first is kept.
    int best = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > best)
            best = it.value(), most = it.key();
    return QColor::fromRgb(most);
}

// The pixel that stands out most from the background: the ink of a text.
QColor ink(const QImage &image, QColor back)
{
    // The search starts from the background itself, whose contrast is 1. A picture of one flat
    // colour therefore returns that colour and fails the thresholds below. Antialiased edge pixels
    // lie between ink and background and lose to a solid stroke.
    QColor best = back;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor c = QColor::fromRgb(image.pixel(x, y)); contrast(c, back) > contrast(best, back))
                best = c;
    return best;
}

double meanLuminance(const QImage &image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += luminance(QColor::fromRgb(image.pixel(x, y)));
    // Luminance is averaged, not raw colour values, so the result can be compared directly with
    // luminance(). An image without pixels gives 0 instead of a division by zero.
    return sum / std::max(1, image.width() * image.height());
}

TEST(ThemeReadability, AboutBoxTextStandsOutInEveryTheme)
{
    for (const ThemeEntry &entry : stylelist()) {
        SCOPED_TRACE(entry.name.toStdString());
        // Each pass gets a panel of its own, so no sheet, icon or dialog from the previous theme
        // can affect the colours measured here.
        ThemeFixture f(entry.name);
        MainPanel &p = *f.panel;
        p.update_theme_event();
        p.window()->show();
        p.about();
        // A failed ASSERT leaves the whole test, not just this pass. The fixture's destructor
        // still resets the stored theme.
        ASSERT_FALSE(p.aboutDlg.isNull());
        p.aboutDlg->show();
        settle();
        // The about pane, the library grid and the version and notice lines as drawn.
        // The pane's first paragraph (plain text, no link), as drawn on the box.
        QTextBrowser *browser = p.aboutDlg->textBrowser;
        const QRect first = browser->document()->documentLayout()->blockBoundingRect(browser->document()->begin()).toRect();
        ASSERT_FALSE(first.isEmpty());
        // blockBoundingRect() uses document coordinates, which match the viewport's while the
        // browser is not scrolled. The grab is taken from the dialog, so a pane with a transparent
        // background is measured on what really lies behind it.
        const QImage pane =
            p.aboutDlg->grab(QRect(browser->viewport()->mapTo(p.aboutDlg, first.topLeft()), first.size())).toImage();
        const QColor paneBack = background(pane);
        EXPECT_GE(contrast(ink(pane, paneBack), paneBack), 7.0)
            << paneBack.name().toStdString() << " " << ink(pane, paneBack).name().toStdString();
        QList<QLabel *> labels = p.aboutDlg->layoutWidget->findChildren<QLabel *>();
        labels << p.aboutDlg->label_3 << p.aboutDlg->label_2;
        for (QLabel *label : labels) {
            // Each label is cut out of the dialog and judged against its own surroundings, since
            // the labels need not share one background colour.
            const QImage drawn = p.aboutDlg->grab(QRect(label->mapTo(p.aboutDlg, QPoint()), label->size())).toImage();
            EXPECT_GE(contrast(ink(drawn, background(drawn)), background(drawn)), 7.0) << label->objectName().toStdString();
        }
        // The link's colour on the pane's background.
        bool sawLink = false;
        for (QTextBlock block = p.aboutDlg->textBrowser->document()->begin(); block.isValid(); block = block.next())
            for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isAnchor()) {
                    // The link's colour comes from the text format because the grabbed first
                    // paragraph holds no link. sawLink keeps the check from passing unnoticed if
                    // the document has no anchor at all.
                    sawLink = true;
                    EXPECT_GE(contrast(it.fragment().charFormat().foreground().color(), paneBack), 4.5);
                }
        EXPECT_TRUE(sawLink);
        p.aboutDlg->close();
    }
}

TEST(ThemeReadability, TitleBarButtonsStandOutInEveryTheme)
{
    // The frameless title bar's minimise, maximise and close pictures, as drawn on the
    // bar at rest and on the light grey under the pointer.
    for (const ThemeEntry &entry : stylelist()) {
        SCOPED_TRACE(entry.name.toStdString());
        // ThemeFixture builds its panel on the standard base. This test needs the frameless title
        // bar, so it stores the theme and builds the panel itself.
        setSetting("General", "theme", entry.name);
        MainPanel p(MainPanel::CallbackTable{}, framelessBase());
        p.update_theme_event();
        p.window()->resize(900, 600);
        p.window()->show();
        settle();
        auto *bar = qobject_cast<FramelessMenuBar *>(p.menubar);
        // The cast gives null unless the menu bar really is the frameless kind, and the button
        // list below reads its members.
        ASSERT_NE(bar, nullptr);
        for (TitleBarButton *button : {bar->minimizeButton, bar->maximizeButton, bar->closeButton}) {
            for (const bool hovered : {false, true}) {
                SCOPED_TRACE(hovered ? "under the pointer" : "at rest");
                // A button held since an earlier window would keep the pointer's entry
                // from reaching the button: release it first.
                QTest::mouseRelease(bar->icon, Qt::LeftButton, {}, QPoint(5, 5));
                // The two points differ, so at least one of the moves is a change of position
                // wherever the pointer stood before.
                for (const QPoint at : {QPoint(10, 10), QPoint(12, 12)})
                    QTest::mouseMove(hovered ? static_cast<QWidget *>(button) : bar->icon, at);
                settle();
                if (!hovered) // the entry a window shown under the pointer left behind
                    button->setAttribute(Qt::WA_UnderMouse, false);
                // underMouse() reads the WA_UnderMouse attribute. In the hovered pass this proves
                // that the pointer's entry reached the button before its colours are judged.
                ASSERT_EQ(button->underMouse(), hovered);
                const QImage drawn =
                    p.window()->grab(QRect(button->mapTo(p.window(), QPoint()), button->size())).toImage();
                const QColor back = background(drawn);
                if (hovered) {
                    EXPECT_EQ(back, QColor(188, 188, 188));
                }
                // The hover grey has a luminance of about 0.50, so even white would reach only
                // 1.05 / 0.55, about 1.9. A ratio of 3 needs ink of luminance 0.13 or less, so a
                // picture that is light at rest on a dark bar has to be drawn dark under the
                // pointer.
                EXPECT_GE(contrast(ink(drawn, back), back), 3.0)
                    << back.name().toStdString() << " " << ink(drawn, back).name().toStdString();
            }
        }
        // The pictures stay those of their paths.
        EXPECT_EQ(bar->closeButton->icon().pixmap(16).toImage(),
                  QIcon(QStringLiteral(":/icon/primary/close.svg")).pixmap(16).toImage());
    }
    // Puts the stored theme back after the last pass, as ThemeFixture does in the other tests.
    setSetting("General", "theme", QStringLiteral("lightblue"));
}

TEST(ThemeReadability, HeaderCheckBoxMatchesTheHeaderInEveryTheme)
{
    for (const ThemeEntry &entry : stylelist()) {
        SCOPED_TRACE(entry.name.toStdString());
        ThemeFixture f(entry.name);
        MainPanel &p = *f.panel;
        p.update_theme_event();
        // The header needs columns: without them there is no section 0 to place the check box in.
        QStandardItemModel items(1, 3);
        p.tableWidget_PE->setModel(&items);
        p.window()->resize(900, 600);
        p.window()->show();
        settle();
        const QImage header = p.header->grab().toImage();
        // The box's place is worked out from the header's own offsets, in the same coordinates as
        // the grab, so it follows when they change. The box's mean luminance is used because a
        // frame or tick may cross it. A white box on a black header would differ by 1.0, far
        // beyond the 0.3 allowed.
        const QRect box(p.header->sectionPosition(0) + p.header->_x_offset, p.header->_y_offset, p.header->_width,
                        p.header->_height);
        // Not a bright square on a dark header: the box is about as light as the header.
        EXPECT_LT(std::abs(meanLuminance(header.copy(box)) - luminance(background(header))), 0.3);
        // The model is a local of this pass and is destroyed before the panel, so the view lets go
        // of it first.
        p.tableWidget_PE->setModel(nullptr);
    }
}

TEST(Theme, IconsGoToEveryRowThatNamesOne)
{
    ThemeFixture f("lightblue");
    MainPanel &p = *f.panel;
    // Called on its own to show that this step alone sets the icons, without the check mark and
    // settings work of update_theme_event().
    p.setqss();
    for (auto table : {MainPanel::actions(), MainPanel::hiddenactions()})
        for (const ActionRow &row : table) {
            if (row.isSeparator())
                continue;
            VLMAction *action = p.actionContainer.value(QString::fromUtf8(row.obname));
            // The register holds the "frameless" window-style action; neither has an icon.
            EXPECT_EQ(action->icon().isNull(), row.ico == nullptr) << row.obname;
        }
    for (const MenuRow &row : MainPanel::menuBarmenu())
        EXPECT_TRUE(p.menuContainer.value(row.obname)->icon().isNull()) << row.obname;
    for (auto table : {MainPanel::menuBarsubmenus(), MainPanel::menufiggroupmenu()})
        for (const MenuRow &row : table)
            EXPECT_FALSE(p.menuContainer.value(row.obname)->icon().isNull()) << row.obname;
    // Shared icon names give the same picture.
    EXPECT_EQ(iconImage(p.actionContainer.value("actionHistoChart")->icon()),
              iconImage(p.actionContainer.value("actionHistweightsPlot")->icon()));
    for (QAction *entry : p.menu_theme_->actions())
        EXPECT_TRUE(entry->icon().isNull());

    // The icon path: style, name, style.
    QAction probe;
    p.setIcon(&probe, QStringLiteral("line"));
    EXPECT_EQ(iconImage(probe.icon()), iconImage(QIcon(QStringLiteral(":/blue/line_blue.svg"))));
}

TEST(WindowStyle, StoresThePickedStyleOnlyWhenItChanges)
{
    // Starts from a known style, so that picking the second entry below counts as a change.
    setSetting("General", "windowstyle", QStringLiteral("default"));
    MainPanel p({}, standardBase());
    const QList<QAction *> styles = p.menuContainer.value("menuWindowstyle")->actions();
    ASSERT_EQ(styles.size(), 2);

    styles[1]->trigger();
    EXPECT_EQ(setting("General", "windowstyle").asString(), "frameless");
    EXPECT_TRUE(settingsFileText().contains("windowstyle = frameless"));
    // The running window keeps its style.
    EXPECT_EQ(qobject_cast<VLMFramelessWindow *>(p.window()), nullptr);

    // Picking the stored style again writes nothing (a change held in memory stays out).
    setSetting("General", "language", QStringLiteral("marker-not-written"));
    styles[1]->trigger();
    EXPECT_FALSE(settingsFileText().contains("marker-not-written"));

    // Returning to the first style is a change again, so this time the file is written.
    styles[0]->trigger();
    EXPECT_EQ(setting("General", "windowstyle").asString(), "default");
    EXPECT_TRUE(settingsFileText().contains("windowstyle = default"));
}

TEST(PlotStyle, AValidNameBecomesAOneNameListAndABadOneAlerts)
{
    MainPanel p({}, standardBase());
    EXPECT_EQ(MainPanel::pltStyleChoices().first(), "default");

    // The name is kept as a list of one, both in the panel and in the settings. A bare string
    // would not compare equal.
    p.applyPltStyle(QStringLiteral("default"));
    EXPECT_EQ(p.pltstyle, Value(List{Value("default")}));
    EXPECT_EQ(setting("matplotlib", "pltstyle"), Value(List{Value("default")}));

    // The figure library's process-wide style: the defaults, then the chosen sheet over
    // them, for the figures made afterwards without a style of their own.
    p.applyPltStyle(QStringLiteral("ggplot"));
    EXPECT_EQ(p.pltstyle, Value(List{Value("ggplot")}));
    // The expected state is built on a fresh object, and record() compares every parameter, so a
    // leftover from an earlier style shows up anywhere.
    plot::RcParams ggplot;
    ggplot.use_style(QStringLiteral("ggplot"));
    EXPECT_EQ(plot::RcParams::global().record(), ggplot.record());
    EXPECT_EQ(plot::Figure().rc().text(QStringLiteral("axes.facecolor")), ggplot.text(QStringLiteral("axes.facecolor")));
    p.applyPltStyle(QStringLiteral("seaborn-v0_8-poster"));   // sizes only: not over ggplot
    // Had the sheet been laid over ggplot, parameters such as ggplot's axes.facecolor would still
    // be in the global record and differ from this one.
    plot::RcParams poster;
    poster.use_style(QStringLiteral("seaborn-v0_8-poster"));
    EXPECT_EQ(plot::RcParams::global().record(), poster.record());

    const Value before = p.pltstyle;
    // The answer is arranged before the call because the box opens inside applyPltStyle().
    auto seen = answerNextMessageBox(QMessageBox::Ok);
    p.applyPltStyle(QStringLiteral("no-such-style"));
    EXPECT_TRUE(seen->shown);
    EXPECT_EQ(seen->title, "Alert");
    EXPECT_TRUE(seen->text.contains("no-such-style")) << seen->text.toStdString();
    // The panel and the settings keep the last good style, here the poster one, although the
    // library itself goes back to its defaults.
    EXPECT_EQ(p.pltstyle, before);
    EXPECT_EQ(setting("matplotlib", "pltstyle"), before);
    // A refused name leaves the library at its defaults.
    EXPECT_EQ(plot::RcParams::global().record(), plot::RcParams::defaults().record());
    setSetting("matplotlib", "pltstyle", QStringLiteral("default"));
}

TEST(PlotStyle, ACancelledDialogChangesNothing)
{
    MainPanel p({}, standardBase());
    const Value before = p.pltstyle;
    // Has to come before the trigger, which opens the dialog to be rejected.
    rejectNextDialog();
    p.actionContainer.value("actionSetpltstyle")->trigger();
    EXPECT_EQ(p.pltstyle, before);
}

TEST(CommonHelper, ReadsAStyleSheetWholeOrNothing)
{
    TempDir dir;
    const QString path = dir.file("crlf.qss");
    QFile file(path);
    // Without the Text flag Qt writes the line ends unchanged on every system. The file therefore
    // holds \r\n, and the comparison below fails if reading turns it into \n.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("QMenu { border: none; }\r\nQLabel { color: red; }\r\n");
    file.close();
    EXPECT_EQ(CommonHelper::readQss(path), "QMenu { border: none; }\r\nQLabel { color: red; }\r\n");
    EXPECT_EQ(CommonHelper::readQss(dir.file("missing.qss")), "");
    // The theme tests compare the window's sheet with readQss(). As a missing file reads as an
    // empty string, such a comparison could hold with both sides empty, so a real theme's sheet
    // must have content.
    EXPECT_FALSE(CommonHelper::readQss(stylelist().front().qssfile).isEmpty());
}

} // namespace
} // namespace velmora::test
