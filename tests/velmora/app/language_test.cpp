// The main window in Chinese, driven as a user switches the language: what the dock,
// the folder tree, the item table, the status bar, the theme menu and Qt's own boxes
// show, while the keys that the project and the settings store stay English.
#include "apptest.h"

#include "velmora/config/configparams.h"
#include "velmora/fileio/importwizard.h"
#include "velmora/widget/basewidget/vlmqtpanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDockWidget>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <tuple>

namespace velmora {
namespace {

using test::Window;

QString zh(const char *text) { return QString::fromUtf8(text); }

QStringList treeTexts(const Velmora &w)
{
    QStringList texts;
    for (QTreeWidgetItemIterator it(w.treeWidget_PE); *it; ++it)
        texts << (*it)->text(0);
    return texts;
}

QStringList headerTexts(const Velmora &w)
{
    QStringList texts;
    const QAbstractItemModel *model = w.tableWidget_PE->model();
    for (int i = 1; i < model->columnCount(); ++i)
        texts << model->headerData(i, Qt::Horizontal).toString();
    return texts;
}

QStringList tabTexts(const Velmora &w)
{
    QStringList texts;
    for (int i = 0; i < w.tabTree->count(); ++i)
        texts << w.tabTree->tabText(i);
    return texts;
}

QList<QAction *> themeEntries(const Velmora &w)
{
    return w.menuContainer.value(QStringLiteral("menuAppearance"))->actions();
}

// The texts of the buttons of the message box that the real dialogs raise for this
// question; the box is answered with "No".
QStringList askedButtons(QWidget *parent)
{
    QStringList texts;
    QTimer::singleShot(0, [&texts] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(top);
            if (!box || !box->isVisible())
                continue;
            for (QAbstractButton *button : box->buttons())
                texts << button->text();
            box->button(QMessageBox::No)->click();
        }
    });
    UserDialogs real;
    const QMessageBox::StandardButton answer = real.information(
        parent, QStringLiteral("Close"), QStringLiteral("?"), QMessageBox::Ok | QMessageBox::No, QMessageBox::No);
    EXPECT_EQ(answer, QMessageBox::No);
    texts.sort();
    return texts;
}

TEST(ChineseWindow, ShowsChineseTextsAndKeepsTheStoredKeys)
{
    Window w;
    test::TempDir dir;
    test::selectTree(*w, "Folder1", "Table");
    w->importResult(test::writeFile(dir, "t.csv", "a,b\n1,2\n3,4\n"));
    ASSERT_EQ(test::items(*w, "Folder1", "Table").size(), 1);

    w->actionContainer.value("actionChinese")->trigger();
    ASSERT_EQ(w->lang, "zh-CN");
    w->pid = std::make_shared<test::FakeProcess>();
    w->updatemem();

    EXPECT_EQ(w->dockWidget_2->windowTitle(), zh("项目管理器"));
    EXPECT_EQ(tabTexts(*w), (QStringList{zh("项目浏览器"), zh("日志")}));
    EXPECT_EQ(treeTexts(*w), (QStringList{zh("文件夹1"), zh("数据"), zh("表格"), zh("图形")}));
    EXPECT_EQ(headerTexts(*w), (QStringList{zh("名称"), zh("模型"), zh("事件数"), zh("备注")}));
    EXPECT_EQ(w->tableWidget_PE->model()->index(0, 2).data().toString(), zh("自定义"));
    EXPECT_TRUE(w->statusbar->memlabel->text().contains(zh("内存"))) << w->statusbar->memlabel->text().toStdString();
    QStringList themes;
    for (QAction *entry : themeEntries(*w))
        themes << entry->text();
    EXPECT_EQ(themes, (QStringList{zh("浅蓝"), zh("浅灰"), zh("深色"), zh("深蓝")}));
    // Qt's own texts follow: the buttons of a message box.
    EXPECT_EQ(askedButtons(w->window()), (QStringList{zh("否(&N)"), zh("确定")}));

    // What the project and the settings keep is the English key.
    EXPECT_EQ(test::folders(*w), QStringList{"Folder1"});
    QStringList groups = w->treeRoot.value("Folder1").subtree.keys();
    groups.sort();
    EXPECT_EQ(groups, (QStringList{"Data", "Figure", "Table"}));
    test::selectTree(*w, "Folder1", "Data");
    const Record selected = w->getcurrentTreeSelected();
    EXPECT_EQ(selected.at("rootitem").asString(), "Folder1");
    EXPECT_EQ(selected.at("childitem").asString(), "Data");
    EXPECT_EQ(headerTexts(*w), (QStringList{zh("名称"), zh("大小"), zh("扫描数"), zh("备注")}));
    EXPECT_EQ(w->vlmmodel->headerinfo(), (QStringList{QString(), "Name", "Size", "Sweeps", "Comments"}));
    test::selectTree(*w, "Folder1", "Table");
    EXPECT_EQ(w->tableWidget_PE->model()->index(0, 2).data(Qt::EditRole).toString(), "customized");

    QAction *dark = themeEntries(*w).at(2);
    dark->trigger();
    EXPECT_EQ(w->theme.style, "dark");
    EXPECT_EQ(baseconfig().section("General")->at("theme").asString(), "dark");
    // A theme entry found again by its key at the next theme event.
    w->update_theme_event();
    EXPECT_TRUE(dark->isChecked());

    // The window styles: shown translated, stored by their names.
    const QList<QAction *> styles = w->menuContainer.value(QStringLiteral("menuWindowstyle"))->actions();
    ASSERT_EQ(styles.size(), 2);
    EXPECT_EQ(styles[0]->text(), zh("默认"));
    EXPECT_EQ(styles[1]->text(), zh("无边框"));
    styles[1]->trigger();
    EXPECT_EQ(baseconfig().section("General")->at("windowstyle").asString(), "frameless");
    styles[0]->trigger();
    EXPECT_EQ(baseconfig().section("General")->at("windowstyle").asString(), "default");

    // Back to English, everything shown is English again.
    w->actionContainer.value("actionEnglish")->trigger();
    EXPECT_EQ(w->dockWidget_2->windowTitle(), "Project Manager");
    EXPECT_EQ(tabTexts(*w), (QStringList{"Project Explorer", "Log"}));
    EXPECT_EQ(treeTexts(*w), (QStringList{"Folder1", "Data", "Table", "Figure"}));
    EXPECT_EQ(headerTexts(*w), (QStringList{"Name", "Model", "Events", "Comments"}));
    EXPECT_EQ(dark->text(), "dark");
    EXPECT_EQ(styles[0]->text(), "default");
    EXPECT_EQ(askedButtons(w->window()), (QStringList{"&No", "OK"}));
    themeEntries(*w).at(0)->trigger();
}

TEST(ChineseWindow, TheProgramsBoxesShowTheirWholeTitleInEitherLanguage)
{
    Window w;
    // The title bar shows the title in a bold font beside the window's icon and buttons.
    const auto titleBarNeeds = [](const QString &title) {
        QFont bold = QApplication::font("QMdiSubWindowTitleBar");
        bold.setBold(true);
        return QFontMetrics(bold).horizontalAdvance(title) + 4 * QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    };
    for (const char *language : {"actionChinese", "actionEnglish"}) {
        SCOPED_TRACE(language);
        w->actionContainer.value(language)->trigger();
        // The toolbox's box when a run is done, and the main window's alert.
        for (const auto &[context, title, text] : {std::tuple{"DaraveveVidaZod", "Notice", "finished!"},
                                                   std::tuple{"Velmora", "Alert", "connection failed"}}) {
            const QString shownTitle = QCoreApplication::translate(context, title);
            int width = 0;
            QTimer::singleShot(0, [&width] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                    width = box->width();
                    box->button(QMessageBox::Ok)->click();
                }
            });
            UserDialogs real;
            real.information(w->window(), shownTitle, QCoreApplication::translate(context, text));
            EXPECT_GE(width, titleBarNeeds(shownTitle)) << shownTitle.toStdString();
        }
    }
}

TEST(ChineseWindow, ALiveSwitchRetranslatesTheStatusBarOfTheRunningWindow)
{
    Window w;
    test::TempDir dir;
    test::selectTree(*w, "Folder1", "Table");
    w->importResult(test::writeFile(dir, "t.csv", "a,b\n1,2\n"));
    QStatusBar *bar = w->window()->statusBar();
    ASSERT_EQ(bar->currentMessage(), "File load success!");
    const QString updateTip = w->statusbar->pbt_update->toolTip();
    ASSERT_EQ(updateTip, "New Version is available!");

    w->actionContainer.value("actionChinese")->trigger();
    test::settle();
    EXPECT_EQ(bar->currentMessage(), zh("文件加载成功！"));
    EXPECT_EQ(w->statusbar->pbt_update->toolTip(), zh("有新版本可用！"));
    // The console dock, the menus and the item table's header are Chinese too.
    EXPECT_EQ(w->dockWidget->windowTitle(), QCoreApplication::translate("MainWindow", "Ipython Console"));
    EXPECT_NE(w->dockWidget->windowTitle(), "Ipython Console");
    EXPECT_EQ(w->menuContainer.value("menuFile")->title(), zh("文件"));
    EXPECT_EQ(headerTexts(*w).first(), zh("名称"));

    // Back in English; a message another window put there is left as it is.
    w->actionContainer.value("actionEnglish")->trigger();
    test::settle();
    EXPECT_EQ(bar->currentMessage(), "File load success!");
    EXPECT_EQ(w->statusbar->pbt_update->toolTip(), updateTip);
    bar->showMessage(QStringLiteral("from another window"));
    w->actionContainer.value("actionChinese")->trigger();
    EXPECT_EQ(bar->currentMessage(), "from another window");
    w->_toEnglish();
}

TEST(ChineseWindow, ASaveThatWentWellSaysSoInChinese)
{
    Window w;
    w->_toChinese();
    test::TempDir dir;
    test::selectTree(*w, "Folder1", "Table");
    w->importResult(test::writeFile(dir, "t.csv", "a,b\n1,2\n"));
    w.dialogs->clear();
    w.dialogs->files.push_back(dir.file("p.vlm"));
    ASSERT_TRUE(w->saveproject());
    const std::vector<test::Asked> boxes = w.dialogs->boxes();
    w->_toEnglish();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, zh("提示"));
    EXPECT_EQ(boxes[0].text, zh("项目保存完成！"));
    EXPECT_EQ(w->window()->statusBar()->currentMessage(), "Project saving finished");
}

TEST(ChineseWindow, FoldersAddedInChineseShowTheirNumber)
{
    Window w;
    w->_toChinese();
    const QString name = w->addnewFolder();
    EXPECT_EQ(name, "Folder2");
    EXPECT_EQ(w->treeRoot.value(name).id->text(0), zh("文件夹2"));
    // A name given otherwise is shown as it is, also one that is a group's name, in
    // the tree as built and after a switch of language; its groups are translated.
    for (const char *given : {"Folder2_run", "Data", "Figure"})
        w->vlmmodel->addfolderwithname(QString::fromUtf8(given));
    for (bool again : {false, true}) {
        SCOPED_TRACE(again ? "switched again" : "as built");
        if (again)
            w->_toChinese();
        for (const char *given : {"Folder2_run", "Data", "Figure"}) {
            const TreeFolderEntry entry = w->treeRoot.value(QString::fromUtf8(given));
            ASSERT_NE(entry.id, nullptr) << given;
            EXPECT_EQ(entry.id->text(0), QString::fromUtf8(given));
            EXPECT_EQ(entry.subtree.value("Data")->text(0), zh("数据"));
        }
        EXPECT_EQ(w->treeRoot.value(name).id->text(0), zh("文件夹2"));
    }
    w->_toEnglish();
}

TEST(ChineseWindow, ImportWizardTranslatesLabelsButNotTheValuesItReads)
{
    Window w;
    w->_toChinese();
    test::TempDir dir;
    ImportWizard wizard(w->window(), test::writeFile(dir, "t.csv", "# note\na;b\n1;2\n"));
    const QString ok = wizard.findChild<QPushButton *>("pbtOK")->text();
    const QString preview = wizard.findChild<QTabWidget *>("tabWidget")->tabText(1);
    const QString column = wizard.findChild<QLabel *>("label_2")->text();
    const tabular::TextOptions options = wizard.options();
    w->_toEnglish();

    EXPECT_EQ(ok, zh("确定"));
    EXPECT_EQ(preview, zh("预览"));
    EXPECT_EQ(column, zh("列分隔符："));
    // The separator, counts and comment mark the fields hold are read as they are.
    EXPECT_EQ(options.otherColumn, ",");
    EXPECT_EQ(options.comment, "#");
}

} // namespace
} // namespace velmora
