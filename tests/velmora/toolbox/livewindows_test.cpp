// Windows that are open while the user switches the theme or the language from the main
// window: the nanopore toolbox (a window of its own), its figure windows and the
// sampled-signal window take the new theme and the new language at once, and windows
// opened after the switch start in the new theme.
#include "../app/apptest.h"
#include "toolboxfixture.h"

#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"
#include "velmora/ui/stylesheet/theme.h"
#include "velmora/widget/daravevevidazod/nanoporepanel.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"
#include "velmora/widget/vlmdatawidget/samplerecordpanel.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>

#include <gtest/gtest.h>

#include <cmath>

namespace velmora {
namespace {

using test::Window;

QString zh(const char *text) { return QString::fromUtf8(text); }

double luminance(QColor c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The colour most pixels of the image have.
QColor mostColour(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            ++counts[image.pixel(x, y)];
    QRgb most = 0;
    int best = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > best)
            best = it.value(), most = it.key();
    return QColor::fromRgb(most);
}

// The colour most pixels of the window have, as drawn.
QColor drawnBackground(QWidget *w) { return mostColour(w->grab().toImage()); }

bool isDark(QWidget *w) { return luminance(drawnBackground(w)) < 0.1; }

// A button's colour as it shows inside its window (a flat one shows the window behind it).
QColor buttonColour(QWidget *window, QWidget *button)
{
    return mostColour(window->grab(QRect(button->mapTo(window, QPoint(0, 0)), button->size())).toImage());
}

// A figure window's canvas keeps the figure's own colours: its tool bar shows the theme.
QWidget *chrome(QWidget *figure)
{
    QToolBar *bar = figure->findChild<QToolBar *>();
    return bar ? static_cast<QWidget *>(bar) : figure;
}

QAction *themeEntry(Velmora &w, const QString &key)
{
    for (QAction *entry : w.menuContainer.value(QStringLiteral("menuAppearance"))->actions())
        if (entry->data().toString() == key)
            return entry;
    return nullptr;
}

DaraveveVidaZod *openToolbox(Velmora &w)
{
    const QStringList before = w.nptbContain.keys();
    w.openmanualsignalanalysiswidgetV2();
    for (auto it = w.nptbContain.cbegin(); it != w.nptbContain.cend(); ++it)
        if (!before.contains(it.key()))
            return qobject_cast<DaraveveVidaZod *>(it.value().data());
    return nullptr;
}

QImage iconImage(const QIcon &icon) { return icon.pixmap(QSize(24, 24)).toImage(); }

// Puts the theme back to the default for the tests after this one.
struct ThemeReset {
    Velmora &w;
    ~ThemeReset()
    {
        if (QAction *first = themeEntry(w, QStringLiteral("lightblue")))
            first->trigger();
    }
};

TEST(LiveSwitch, ToolboxAndItsFiguresFollowTheThemeOpenOrOpenedAfter)
{
    Window w;
    ThemeReset reset{*w};
    themeEntry(*w, QStringLiteral("lightblue"))->trigger();
    w->window()->show();
    QPointer<DaraveveVidaZod> toolbox = openToolbox(*w);
    ASSERT_TRUE(toolbox);
    auto *before = new vlmfig::Fig2DCore;
    before->addsubplot(QStringLiteral("ax0"), 0, 1, 0, 1);
    before->show();
    test::settle();
    EXPECT_FALSE(isDark(toolbox));
    EXPECT_FALSE(isDark(chrome(before)));

    themeEntry(*w, QStringLiteral("dark"))->trigger();
    test::settle();
    EXPECT_TRUE(isDark(toolbox)) << drawnBackground(toolbox).name().toStdString();
    // The mode button in view mode is the theme's, dark with light text; in edit mode red.
    QPushButton *mode = toolbox->pbt_editermode;
    ASSERT_FALSE(mode->isChecked());
    EXPECT_LT(luminance(buttonColour(toolbox, mode)), 0.1) << buttonColour(toolbox, mode).name().toStdString();
    EXPECT_GT(luminance(mode->palette().color(QPalette::ButtonText)), 0.4);
    mode->click();
    EXPECT_EQ(buttonColour(toolbox, mode), QColor(0xd6, 0x27, 0x28));
    mode->click();
    EXPECT_LT(luminance(buttonColour(toolbox, mode)), 0.1);
    EXPECT_TRUE(isDark(chrome(before))) << drawnBackground(chrome(before)).name().toStdString();
    // The toolbox's icons are the theme's own.
    EXPECT_EQ(iconImage(toolbox->actioncontainer[QStringLiteral("actionloadmodel")]->icon()),
              iconImage(QIcon(iconPath(QStringLiteral("white"), QStringLiteral("import")))));

    // A figure window the toolbox opens now starts dark, its icons light on it.
    auto *after = new vlmfig::Fig2DCore;
    after->addsubplot(QStringLiteral("ax0"), 0, 1, 0, 1);
    after->show();
    test::settle();
    EXPECT_TRUE(isDark(chrome(after))) << drawnBackground(chrome(after)).name().toStdString();
    EXPECT_EQ(after->skinstyle, "white");

    // And back: everything open turns light again.
    themeEntry(*w, QStringLiteral("lightgray"))->trigger();
    test::settle();
    EXPECT_FALSE(isDark(toolbox));
    EXPECT_FALSE(isDark(chrome(before)));
    EXPECT_FALSE(isDark(chrome(after)));
    delete before;
    delete after;
    toolbox->close();
    test::settle();
}

// The highest contrast of a pixel of a row (its text) to the colour most of it has (its tint).
double rowContrast(QAbstractItemView *view, const QModelIndex &index)
{
    const QImage row = view->viewport()->grab(view->visualRect(index)).toImage();
    const double tint = luminance(mostColour(row));
    double most = 1;
    for (int y = 0; y < row.height(); ++y)
        for (int x = 0; x < row.width(); ++x) {
            const double l = luminance(row.pixelColor(x, y));
            most = std::max(most, (std::max(tint, l) + 0.05) / (std::min(tint, l) + 0.05));
        }
    return most;
}

// Analysed signals and marked result rows stand on a light tint; their text is drawn dark
// on it in the dark theme too (it was the theme's light grey, unreadable), in a toolbox
// open while the theme is switched and in one opened in the dark theme.
TEST(LiveSwitch, AnalysedSignalsAndMarkedRowsAreReadableInTheDarkTheme)
{
    Window w;
    ThemeReset reset{*w};
    themeEntry(*w, QStringLiteral("lightblue"))->trigger();
    w->window()->show();
    auto fill = [](DaraveveVidaZod *t) {
        t->setDialogs(std::make_unique<test::RecordingDialogs>());
        std::vector<std::pair<qint64, qint64>> events;
        t->initdata(test::traceRecord(test::plantedSamples(16000, 4000, &events), 10000, events));
        t->show();
        test::confirmSteps(*t, 1, {200, 300, 500});
        test::confirmSteps(*t, 0, {200, 300, 500});
        t->tableView->selectRow(1);
        t->marksignal();
        t->tableView->clearSelection();
        t->tableView->setCurrentIndex(QModelIndex());
    };
    QPointer<DaraveveVidaZod> open = openToolbox(*w);
    ASSERT_TRUE(open);
    fill(open);
    themeEntry(*w, QStringLiteral("dark"))->trigger();
    test::settle();
    QPointer<DaraveveVidaZod> openedDark = openToolbox(*w);
    ASSERT_TRUE(openedDark);
    fill(openedDark);
    test::settle();
    for (DaraveveVidaZod *t : {open.data(), openedDark.data()}) {
        ASSERT_TRUE(isDark(t));
        // Signal 1 is analysed and not the current one; row 1 of signal 0's table is marked.
        EXPECT_GT(rowContrast(t->listView, t->listView->model()->index(1, 0)), 4.5);
        EXPECT_GT(rowContrast(t->tableView, t->tableView->model()->index(1, 0)), 4.5);
        t->close();
    }
    test::settle();
}

TEST(LiveSwitch, AnOpenTableWindowTakesTheIconsOfTheNewTheme)
{
    Window w;
    ThemeReset reset{*w};
    themeEntry(*w, QStringLiteral("lightblue"))->trigger();
    test::TempDir dir;
    w->window()->show();
    test::selectTree(*w, "Folder1", "Table");
    w->importResult(test::writeFile(dir, "t.csv", "a,b\n1,2\n3,4\n"));
    const QStringList tables = test::items(*w, "Folder1", "Table");
    ASSERT_EQ(tables.size(), 1);
    ASSERT_TRUE(w->openItemWindow(ItemPath{"Folder1", "Table", tables[0], std::nullopt}));
    test::settle();
    auto *table = w->window()->findChild<VlmTablePanel *>();
    ASSERT_NE(table, nullptr);
    QAction *sort = table->actioncontainer.value(QStringLiteral("actionAscending"));
    ASSERT_NE(sort, nullptr);
    EXPECT_EQ(iconImage(sort->icon()), iconImage(QIcon(iconPath(QStringLiteral("blue"), QStringLiteral("ascending")))));
    for (const char *theme : {"dark", "lightgray"}) {
        themeEntry(*w, QString::fromLatin1(theme))->trigger();
        test::settle();
        EXPECT_EQ(iconImage(sort->icon()), iconImage(QIcon(iconPath(vlmtheme().icostyle(), QStringLiteral("ascending")))))
            << theme;
    }
}

TEST(LiveSwitch, ToolboxAndSignalWindowFollowTheLanguage)
{
    Window w;
    test::TempDir dir;
    w->window()->show();
    test::selectTree(*w, "Folder1", "Data");
    w->dragloadfilewntrance({test::writeFile(dir, "run.tdms", test::tdmsFile(64))});
    const QStringList data = test::items(*w, "Folder1", "Data");
    ASSERT_EQ(data.size(), 1);
    ASSERT_TRUE(w->openItemWindow(ItemPath{"Folder1", "Data", data[0], std::nullopt}));
    test::settle();
    auto *signal = w->window()->findChild<SampleRecordPanel *>();
    ASSERT_NE(signal, nullptr);
    QPointer<DaraveveVidaZod> toolbox = openToolbox(*w);
    ASSERT_TRUE(toolbox);
    QAction *load = toolbox->actioncontainer[QStringLiteral("actionloadmodel")];
    EXPECT_EQ(load->text(), "Load");

    w->actionContainer.value("actionChinese")->trigger();
    test::settle();
    EXPECT_EQ(load->text(), zh("加载"));
    EXPECT_EQ(toolbox->label_2->text(), zh("模型："));
    EXPECT_EQ(toolbox->menuContainer.value("menuExport")->title(), zh("导出"));
    const QString chineseStatus = signal->statusbar->currentMessage();
    EXPECT_FALSE(chineseStatus.isEmpty());

    w->actionContainer.value("actionEnglish")->trigger();
    test::settle();
    EXPECT_EQ(load->text(), "Load");
    EXPECT_EQ(load->toolTip(), "Load");
    EXPECT_EQ(toolbox->label_2->text(), "Model:");
    EXPECT_EQ(toolbox->menuContainer.value("menuExport")->title(), "Export");
    // The signal window's status line reads English again, whatever it said.
    const QString status = signal->statusbar->currentMessage();
    for (QChar c : status)
        EXPECT_LT(c.unicode(), 0x2e80) << status.toStdString();
    for (QLabel *label : signal->statusbar->findChildren<QLabel *>())
        for (QChar c : label->text())
            EXPECT_LT(c.unicode(), 0x2e80) << label->text().toStdString();
    toolbox->close();
    test::settle();
}

} // namespace
} // namespace velmora
