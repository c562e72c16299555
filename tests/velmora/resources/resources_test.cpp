// The style resources as the windows use them: every icon the menus, tool bars and
// windows name, in every icon style of the themes; the theme table and the shared
// theme object; the style sheets; the application icon and the splash animation.
#include "velmora/ui/stylesheet/theme.h"

#include "testutil.h"

#include <QApplication>
#include <QDockWidget>
#include <QHash>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QMovie>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QRegularExpression>
#include <QSet>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QTableWidget>
#include <QTextStream>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>

using namespace velmora;

namespace {

// Every icon name that an action, a submenu or a window of the program names.
const char *const kIconNames[] = {
    // main window: plot menus and actions
    "line", "lineyoffset", "stackchart", "stemchart", "linetwin", "linesharedx", "linefill", "linehist",
    "regplot", "PieChart", "scatter", "scdensity", "sclabel", "schist", "sckdehist", "corrplot", "bar",
    "barh", "barstack", "barhstack", "histogram", "kde", "violin", "boxchart", "eventchart", "framehstg",
    "hist2d", "colormesh", "heatmap", "imshow", "contour", "contourf", "statdischart", "statviolinchart",
    "psd", "line3D", "scatter3d", "wireframe", "surface3d", "bar3dplot", "custompicture",
    // main window: file, data, analysis, tools, view, help, submenus and context menus
    "new", "open-file", "save-file-option", "save-as", "recent", "export", "exportfig", "reflash", "exit",
    "newsheet", "show-table", "lineview", "import", "merge_fill", "func", "cluster", "nanopore", "cascade",
    "Tiles", "showmin", "shownormal", "iPython", "help", "about", "theme", "tbicon", "language", "csv",
    "Excel", "E-matlab", "delete", "delete_selected", "deleteall", "expand", "collapse",
    // table window
    "ascending", "descending", "autofill", "chain", "clear", "concat", "copy", "corr", "count", "cov",
    "createDT", "deletecolumn", "deleterow", "des", "dropnan", "eval", "insertcolumn", "log", "merge",
    "norm", "ols", "pivot", "unpivot", "query", "replace", "show", "split", "statics", "data_sheet",
    // signal view, spectrum window and nanopore toolbox
    "arrowsbirection", "baseline", "cursor", "cursor1", "cursor2", "denoise", "detrend", "dropdate",
    "fillter", "iv", "music", "reset", "reverse", "scale", "extract", "manual", "infochart", "stft",
    "splets",
    // figure windows
    "figbackward", "figforward", "fighome", "figpan", "figset", "figsp", "figzoom", "lineerror",
};

QSet<QString> iconStyles()
{
    QSet<QString> styles;
    for (const ThemeEntry &t : stylelist())
        styles.insert(t.icostyle);
    return styles;
}

QString readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QTextStream(&f).readAll();
}

} // namespace

// ctest runs each test in a process of its own, so nothing has registered the
// resources explicitly here: linking the library must be enough.
TEST(Resources, RegisteredByLinkingAlone)
{
    EXPECT_TRUE(QFile::exists(":/blue/line_blue.svg"));
    EXPECT_TRUE(QFile::exists(":/qss/lightblue.qss"));
}

TEST(Themes, TableIsOrderedWithTheDefaultFirst)
{
    EXPECT_EQ(stylenames(), (QStringList{"lightblue", "lightgray", "dark", "darkblue"}));
    EXPECT_EQ(stylelist().front().icostyle, "blue");
    EXPECT_EQ(findTheme("dark")->icostyle, "white");
    EXPECT_EQ(findTheme("Dark"), nullptr);
}

TEST(Themes, SharedObjectFollowsItsStyleAndFallsBackForUnknownNames)
{
    VlmTheme &theme = vlmtheme();
    EXPECT_EQ(&theme, &vlmtheme());
    const QString saved = theme.style;
    struct Case { const char *style, *icostyle, *qss; };
    const Case cases[] = {
        {"lightblue", "blue", ":/qss/lightblue.qss"},
        {"lightgray", "gray", ":/qss/lightgray.qss"},
        {"dark", "white", ":/qss/dark.qss"},
        {"darkblue", "white", ":/qss/darkblue.qss"},
        {"no such theme", "blue", ":/qss/lightblue.qss"},
        {"", "blue", ":/qss/lightblue.qss"},
    };
    for (const Case &c : cases) {
        theme.style = c.style;
        EXPECT_EQ(theme.icostyle(), c.icostyle) << c.style;
        EXPECT_EQ(theme.qssfile(), c.qss) << c.style;
    }
    theme.style = saved;
}

TEST(Icons, PathFormat)
{
    EXPECT_EQ(iconPath("blue", "line"), ":/blue/line_blue.svg");
    EXPECT_EQ(iconPath("white", "open-file"), ":/white/open-file_white.svg");
}

TEST(Icons, EveryNameExistsInEveryStyleAsAValidDrawing)
{
    initResources();
    initResources();  // a second registration changes nothing
    for (const QString &style : iconStyles()) {
        for (const char *name : kIconNames) {
            const QString path = iconPath(style, name);
            ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
            QSvgRenderer svg(path);
            ASSERT_TRUE(svg.isValid()) << path.toStdString();
            EXPECT_EQ(svg.viewBoxF(), QRectF(0, 0, 24, 24)) << path.toStdString();
        }
    }
}

TEST(Icons, DrawingsAreNotBlankAndDifferBetweenStyles)
{
    auto render = [](const QString &path) {
        QImage img(48, 48, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        QSvgRenderer(path).render(&p);
        return img;
    };
    for (const char *name : kIconNames) {
        const QImage blue = render(iconPath("blue", name));
        int inked = 0;
        for (int y = 0; y < blue.height(); ++y)
            for (int x = 0; x < blue.width(); ++x)
                inked += qAlpha(blue.pixel(x, y)) > 128;
        EXPECT_GT(inked, 40) << name;
        EXPECT_NE(blue, render(iconPath("white", name))) << name;
    }
}

TEST(Icons, QIconLoadsAtToolbarAndMenuSizes)
{
    QIcon icon;
    icon.addFile(iconPath(vlmtheme().icostyle(), "line"), QSize(), QIcon::Normal, QIcon::Off);
    EXPECT_FALSE(icon.isNull());
    for (int s : {16, 24, 32})
        EXPECT_EQ(icon.pixmap(s, s).size(), QSize(s, s));
}

TEST(StyleSheets, LoadParseAndReferOnlyToExistingResources)
{
    const QRegularExpression url(QStringLiteral("url\\(([^)]*)\\)"));
    for (const ThemeEntry &t : stylelist()) {
        const QString qss = readAll(t.qssfile);
        ASSERT_GT(qss.size(), 2000) << t.qssfile.toStdString();
        for (const char *widget : {"QMainWindow", "QDockWidget", "QMenu", "QToolBar", "QTableView",
                                   "QTreeView", "QTabBar", "QMdiArea", "QPushButton", "QScrollBar",
                                   "QStatusBar", "QHeaderView"})
            EXPECT_TRUE(qss.contains(QLatin1String(widget))) << t.name.toStdString() << " " << widget;
        for (auto m = url.globalMatch(qss); m.hasNext();) {
            const QString ref = m.next().captured(1);
            EXPECT_TRUE(QFile::exists(ref)) << t.name.toStdString() << " " << ref.toStdString();
        }

        test::LogCapture log;
        QMainWindow win;
        win.setCentralWidget(new QMdiArea);
        win.menuBar()->addMenu("File")->addAction("Open");
        win.addToolBar("tools")->addAction("Run");
        auto *dock = new QDockWidget("Project", &win);
        auto *tree = new QTreeWidget;
        new QTreeWidgetItem(tree, QStringList{"Folder"});
        dock->setWidget(tree);
        win.addDockWidget(Qt::LeftDockWidgetArea, dock);
        win.statusBar()->showMessage("ready");
        win.setStyleSheet(qss);
        win.resize(640, 480);
        const QImage shot = win.grab().toImage();
        EXPECT_FALSE(shot.isNull());
        EXPECT_FALSE(log.contains("Could not parse")) << t.name.toStdString();
    }
}

// The forms' "..." choosers are 25 pixels wide: the themes' button padding must leave
// room for their text.
TEST(StyleSheets, SmallChooserButtonsShowTheirWholeText)
{
    for (const ThemeEntry &t : stylelist()) {
        QWidget w;
        w.setStyleSheet(readAll(t.qssfile));
        auto *chooser = new QPushButton(QStringLiteral("..."), &w);
        chooser->setFixedSize(25, 25);
        w.resize(60, 40);
        w.show();
        w.ensurePolished();
        chooser->ensurePolished();
        QStyleOptionButton option;
        option.initFrom(chooser);
        option.text = chooser->text();
        const QRect contents = chooser->style()->subElementRect(QStyle::SE_PushButtonContents, &option, chooser);
        EXPECT_GE(contents.width(), chooser->fontMetrics().horizontalAdvance(chooser->text())) << t.name.toStdString();
    }
}

// A flat checkable button (the curve-fit window's model kinds) shows whether it is
// checked under every theme: the flat buttons' transparent background hid it.
TEST(StyleSheets, FlatCheckedButtonsShowTheirState)
{
    for (const ThemeEntry &t : stylelist()) {
        QWidget w;
        w.setStyleSheet(readAll(t.qssfile));
        auto *button = new QPushButton(QStringLiteral("Multi Model"), &w);
        button->setFlat(true);
        button->setCheckable(true);
        button->setGeometry(0, 0, 120, 30);
        w.resize(140, 40);
        w.show();
        QCoreApplication::processEvents();
        const QColor off = button->grab().toImage().pixelColor(4, 4);
        button->setChecked(true);
        QCoreApplication::processEvents();
        const QColor on = button->grab().toImage().pixelColor(4, 4);
        EXPECT_NE(on, off) << t.name.toStdString();
    }
}

TEST(AppImages, IconsAndSplashLoad)
{
    QImageReader ico(":/blue/velmora.ico");
    QList<QSize> sizes;
    for (int i = 0; i < ico.imageCount(); ++i) {
        ico.jumpToImage(i);
        sizes << ico.read().size();
    }
    for (int s : {16, 32, 48, 256})
        EXPECT_TRUE(sizes.contains(QSize(s, s))) << s;
    EXPECT_FALSE(QIcon(":/blue/velmora.ico").isNull());
    EXPECT_EQ(QImage(":/blue/velmora.png").size(), QSize(256, 256));
    EXPECT_TRUE(QSvgRenderer(QStringLiteral(":/blue/velmora.svg")).isValid());
    EXPECT_FALSE(QImage(":/blue/logo.ico").isNull());
    EXPECT_TRUE(QSvgRenderer(QStringLiteral(":/blue/update.svg")).isValid());
    EXPECT_FALSE(QImage(":/img/img47.ico").isNull());
    EXPECT_FALSE(QImage(":/img/img47s.ico").isNull());
    EXPECT_NE(QImage(":/img/img47.ico"), QImage(":/img/img47s.ico"));

    QMovie splash(":/blue/1.gif");
    ASSERT_TRUE(splash.isValid());
    EXPECT_GE(splash.frameCount(), 10);
    ASSERT_TRUE(splash.jumpToFrame(0));
    const QImage first = splash.currentImage();
    EXPECT_EQ(first.size(), QSize(480, 300));
    for (int k = 0; k < splash.frameCount() / 2; ++k)
        ASSERT_TRUE(splash.jumpToNextFrame()) << k;
    EXPECT_NE(splash.currentImage(), first);
    EXPECT_GT(splash.nextFrameDelay(), 0);
}

namespace {

double relativeLuminance(QColor c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrastRatio(QColor a, QColor b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The background colour of a rule of a theme's style sheet ("QWidget", "QToolBar").
QColor ruleBackground(const QString &sheet, const QString &selector)
{
    const QRegularExpression rule(QStringLiteral("(^|\\n)%1 \\{[^}]*?background-color: (#[0-9a-fA-F]{6})")
                                      .arg(QRegularExpression::escape(selector)));
    const QRegularExpressionMatch m = rule.match(sheet);
    return m.hasMatch() ? QColor(m.captured(2)) : QColor();
}

// The colours an icon drawing paints at full strength (strokes and fills without an
// opacity of their own); shaded cells and tinted areas are left out.
QSet<QString> fullStrengthColours(const QString &svg)
{
    QSet<QString> colours;
    static const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    static const QRegularExpression paint(QStringLiteral("\\b(?:stroke|fill)=\"(#[0-9a-fA-F]{6})\""));
    for (const QRegularExpressionMatch &t : tag.globalMatch(svg)) {
        const QString element = t.captured(0);
        if (element.contains(QStringLiteral("opacity")))
            continue;
        for (const QRegularExpressionMatch &m : paint.globalMatch(element))
            colours.insert(m.captured(1).toLower());
    }
    return colours;
}

} // namespace

// Every icon of a theme's style stands out from where the theme shows it, the window
// and the tool bars: each colour it draws at full strength reaches 3:1 against those
// backgrounds (a surface colour close to the background, as the paper inside an
// outline, is left out), and a good part of the drawing as rendered is such ink.
TEST(Icons, EveryIconStandsOutFromItsThemesBackgrounds)
{
    for (const ThemeEntry &theme : stylelist()) {
        const QString sheet = readAll(theme.qssfile);
        for (const QString &selector : {QStringLiteral("QWidget"), QStringLiteral("QToolBar")}) {
            const QColor back = ruleBackground(sheet, selector);
            ASSERT_TRUE(back.isValid()) << theme.name.toStdString() << " " << selector.toStdString();
            for (const char *name : kIconNames) {
                SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(theme.name, selector, QString::fromLatin1(name)).toStdString());
                const QString path = iconPath(theme.icostyle, name);
                for (const QString &colour : fullStrengthColours(readAll(path))) {
                    const double ratio = contrastRatio(QColor(colour), back);
                    if (ratio >= 1.2) {
                        EXPECT_GE(ratio, 3.0) << colour.toStdString() << " on " << back.name().toStdString();
                    }
                }
                QImage img(48, 48, QImage::Format_ARGB32);
                img.fill(Qt::transparent);
                {
                    QPainter p(&img);
                    QSvgRenderer(path).render(&p);
                }
                int opaque = 0, ink = 0;
                for (int y = 0; y < img.height(); ++y)
                    for (int x = 0; x < img.width(); ++x) {
                        const QRgb px = img.pixel(x, y);
                        if (qAlpha(px) != 255)
                            continue;
                        ++opaque;
                        ink += contrastRatio(QColor::fromRgb(px), back) >= 3.0;
                    }
                ASSERT_GT(opaque, 0);
                EXPECT_GE(double(ink) / opaque, 0.3) << back.name().toStdString();
            }
        }
    }
}

// Warning texts read against every theme's window: the dark themes' red reaches 4.5:1
// (the light themes' reds gave 2:1 to 3:1 there), and the light themes keep the red
// each window has always shown.
TEST(Themes, WarningTextsReadAgainstEveryThemesWindow)
{
    const QStringList lightReds{"rgb(200, 0, 0)", "#b00020", "#c0392b", "#d62728"};
    for (const ThemeEntry &theme : stylelist()) {
        const QString sheet = readAll(theme.qssfile);
        const QColor back = ruleBackground(sheet, QStringLiteral("QWidget"));
        ASSERT_TRUE(back.isValid()) << theme.name.toStdString();
        const bool dark = back.lightness() < 128;
        for (const QString &red : lightReds) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(theme.name, red).toStdString());
            const QString colour = warningTextColor(theme.name, red);
            if (dark) {
                ASSERT_TRUE(QColor(colour).isValid()) << colour.toStdString();
                EXPECT_GE(contrastRatio(QColor(colour), back), 4.5) << colour.toStdString();
            } else {
                EXPECT_EQ(colour, red);
            }
        }
    }
    // The current theme's colour, and the default theme's for a name not in the table.
    VlmTheme theme;
    theme.style = QStringLiteral("dark");
    EXPECT_EQ(theme.warningtext("#b00020"), warningTextColor("dark", "#b00020"));
    theme.style = QStringLiteral("no such theme");
    EXPECT_EQ(theme.warningtext("#b00020"), "#b00020");
}

// A progress bar's percentage reads on its filled part as on its empty part, in every
// theme (4.5:1): the light text of the dark themes stood on their bright blue at 1.8:1,
// the light themes' dark text on their bars at 3.2:1 and 3.7:1.
TEST(StyleSheets, ProgressBarTextReadsOnTheFilledAndTheEmptyPart)
{
    for (const ThemeEntry &t : stylelist()) {
        for (const int value : {0, 100}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2%").arg(t.name).arg(value).toStdString());
            QWidget w;
            w.setStyleSheet(readAll(t.qssfile));
            auto *bar = new QProgressBar(&w);
            bar->setRange(0, 100);
            bar->setValue(value);
            bar->setGeometry(0, 0, 300, 30);
            w.resize(300, 30);
            w.show();
            QCoreApplication::processEvents();
            const QImage image = bar->grab().toImage();
            // The bar's ground is the colour most of its inside shows; the text, the pixel
            // that stands out most from it.
            QHash<QRgb, int> counts;
            for (int y = 4; y < image.height() - 4; ++y)
                for (int x = 4; x < image.width() - 4; ++x) ++counts[image.pixel(x, y)];
            QRgb ground = 0;
            for (auto it = counts.cbegin(); it != counts.cend(); ++it)
                if (it.value() > counts.value(ground)) ground = it.key();
            double best = 1;
            for (auto it = counts.cbegin(); it != counts.cend(); ++it)
                best = std::max(best, contrastRatio(QColor::fromRgb(it.key()), QColor::fromRgb(ground)));
            EXPECT_GE(best, 4.5) << QColor::fromRgb(ground).name().toStdString();
        }
    }
}
