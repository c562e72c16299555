// The main window form: its widget tree, names, properties and translated texts.
#include "guitest.h"

#include "velmora/ui/main_form.h"

#include <QApplication>
#include <QDockWidget>
#include <QMdiArea>
#include <QSplitter>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace velmora::test {
namespace {

using mainform::Ui_MainWindow;

TEST(MainForm, BuildsTheWindowItsDocksAndPages)
{
    QMainWindow window;
    Ui_MainWindow ui;
    // The form is built on a bare QMainWindow, so what is checked below comes from the form alone
    // and not from the panel. The window owns the widgets; ui only points to them and is of no use
    // once the window is gone.
    ui.setupUi(&window);

    EXPECT_EQ(window.objectName(), "MainWindow");
    EXPECT_EQ(window.size(), QSize(1088, 686));
    EXPECT_EQ(window.windowTitle(), "MainWindow");
    EXPECT_TRUE(window.isDockNestingEnabled());
    // The options are compared as a whole, so an extra flag fails as well as a missing one.
    EXPECT_EQ(window.dockOptions(), QMainWindow::AllowNestedDocks | QMainWindow::AllowTabbedDocks
                                        | QMainWindow::AnimatedDocks | QMainWindow::ForceTabbedDocks
                                        | QMainWindow::GroupedDragging);
    EXPECT_EQ(window.centralWidget(), ui.centralwidget);

    // Every widget and layout carries its member's name.
    const std::pair<QObject *, const char *> named[] = {
        {ui.centralwidget, "centralwidget"}, {ui.mdiMain, "mdiMain"}, {ui.dockWidget, "dockWidget"},
        {ui.dockWidgetContents, "dockWidgetContents"}, {ui.frame, "frame"}, {ui.pbt_ipythonopen, "pbt_ipythonopen"},
        {ui.pbt_ipythonrestart, "pbt_ipythonrestart"}, {ui.pbt_ipythonclose, "pbt_ipythonclose"}, {ui.frame_2, "frame_2"},
        {ui.label, "label"}, {ui.lineEdit_ipcwd, "lineEdit_ipcwd"}, {ui.tb_cwd, "tb_cwd"}, {ui.label_ipython, "label_ipython"},
        {ui.dockWidget_2, "dockWidget_2"}, {ui.dockWidgetContents_2, "dockWidgetContents_2"}, {ui.tabTree, "tabTree"},
        {ui.ProjectExplorer, "ProjectExplorer"}, {ui.splitter_2, "splitter_2"}, {ui.tab_3, "tab_3"},
        {ui.logtextBrowser, "logtextBrowser"}, {ui.horizontalLayout, "horizontalLayout"},
        {ui.verticalLayout_ipython, "verticalLayout_ipython"}, {ui.horizontalLayout_2, "horizontalLayout_2"},
        {ui.horizontalLayout_3, "horizontalLayout_3"}, {ui.verticalLayout_5, "verticalLayout_5"},
        {ui.verticalLayout_3, "verticalLayout_3"}, {ui.verticalLayout_4, "verticalLayout_4"}};
    // Object names are more than labels: findChild() and style sheet selectors go by them, so a
    // renamed widget would quietly drop out of both.
    for (const auto &[object, name] : named)
        EXPECT_EQ(object->objectName(), QString::fromLatin1(name));

    // The document area's brush keeps its grey but paints nothing.
    EXPECT_EQ(ui.mdiMain->background().color(), QColor(160, 160, 160, 255));
    EXPECT_EQ(ui.mdiMain->background().style(), Qt::NoBrush);
    EXPECT_EQ(ui.mdiMain->frameShape(), QFrame::NoFrame);

    // Console dock on the right with Qt's default features; project dock on the left,
    // movable and floatable but not closable.
    EXPECT_EQ(window.dockWidgetArea(ui.dockWidget), Qt::RightDockWidgetArea);
    // A throwaway dock supplies the defaults of the Qt in use, so the expectation is not a fixed
    // list of flags.
    EXPECT_EQ(ui.dockWidget->features(), QDockWidget(QStringLiteral("x")).features());
    EXPECT_EQ(ui.dockWidget->minimumSize(), QSize(260, 237));
    EXPECT_EQ(window.dockWidgetArea(ui.dockWidget_2), Qt::LeftDockWidgetArea);
    EXPECT_EQ(ui.dockWidget_2->features(), QDockWidget::DockWidgetFloatable | QDockWidget::DockWidgetMovable);
    EXPECT_EQ(ui.dockWidget_2->maximumSize(), QSize(600, 524287));

    // Project Explorer first and current, then the disabled Log page.
    ASSERT_EQ(ui.tabTree->count(), 2);
    EXPECT_EQ(ui.tabTree->widget(0), ui.ProjectExplorer);
    EXPECT_EQ(ui.tabTree->tabText(0), "Project Explorer");
    EXPECT_EQ(ui.tabTree->tabText(1), "Log");
    EXPECT_EQ(ui.tabTree->currentIndex(), 0);
    EXPECT_EQ(ui.tabTree->tabPosition(), QTabWidget::West);
    EXPECT_FALSE(ui.tab_3->isEnabled());
    EXPECT_FALSE(ui.logtextBrowser->isEnabled());
    EXPECT_EQ(ui.logtextBrowser->documentTitle(), "Log");
    // The form leaves the splitter empty, so whatever it is to show has to be added after
    // setupUi().
    EXPECT_EQ(ui.splitter_2->count(), 0);
    EXPECT_EQ(ui.splitter_2->orientation(), Qt::Vertical);
    EXPECT_EQ(ui.splitter_2->handleWidth(), 1);

    // The console row and the placeholder.
    EXPECT_TRUE(ui.lineEdit_ipcwd->isReadOnly());
    EXPECT_TRUE(ui.lineEdit_ipcwd->text().isEmpty());
    EXPECT_TRUE(ui.pbt_ipythonopen->isFlat());
    EXPECT_EQ(ui.tb_cwd->text(), "...");
    // The label's text is a whole HTML document. Passing it through QTextDocument leaves only the
    // words a user sees, so the markup may change without breaking this check.
    QTextDocument placeholder;
    placeholder.setHtml(ui.label_ipython->text());
    EXPECT_EQ(placeholder.toPlainText(), "No Kernel Opened");
    EXPECT_EQ(ui.label_ipython->alignment(), Qt::AlignCenter);
}

TEST(MainForm, PathFieldTakesItsMinimumHeightInsideItsRow)
{
    QMainWindow window;
    Ui_MainWindow ui;
    ui.setupUi(&window);
    // Geometry is final only after the window has been shown and its pending events have run.
    // Before that the layouts may not have given the widgets their sizes.
    window.show();
    settle();
    EXPECT_EQ(ui.frame_2->height(), 30);
    // The row is 30 high and the field takes 25 of it, so whatever the row's layout adds above and
    // below has to fit in the remaining 5.
    EXPECT_EQ(ui.lineEdit_ipcwd->height(), 25);
}

TEST(MainForm, TranslatesItsTextsInTheMainWindowContext)
{
    QMainWindow window;
    // Named before setupUi(), which fills in "MainWindow" only when the window has no name yet, as
    // in the first test.
    window.setObjectName(QStringLiteral("AlreadyNamed"));
    Ui_MainWindow ui;
    ui.setupUi(&window);
    EXPECT_EQ(window.objectName(), "AlreadyNamed");

    // This translator answers with context and source joined by a bar, so "Open" becomes
    // "MainWindow|Open". One comparison thus proves that the text went through translation and
    // under which context.
    MarkingTranslator marking;
    QCoreApplication::installTranslator(&marking);
    // A plain QMainWindow does not refresh the form's texts when a translator is installed, so the
    // call is made by hand. setupUi() ran earlier without the marks, so each marked text below was
    // set by this call.
    ui.retranslateUi(&window);
    // Taken out before the checks, so nothing later in the process is translated by it.
    QCoreApplication::removeTranslator(&marking);

    EXPECT_EQ(ui.dockWidget->windowTitle(), "MainWindow|Ipython Console");
    EXPECT_EQ(ui.pbt_ipythonopen->text(), "MainWindow|Open");
    EXPECT_EQ(ui.pbt_ipythonrestart->text(), "MainWindow|Restart");
    EXPECT_EQ(ui.pbt_ipythonclose->text(), "MainWindow|Close");
    EXPECT_EQ(ui.label->text(), "MainWindow|Path:");
    EXPECT_EQ(ui.tb_cwd->text(), "MainWindow|...");
    // The whole HTML document is a single source text, so the mark stands once, at its very front.
    EXPECT_TRUE(ui.label_ipython->text().startsWith("MainWindow|<!DOCTYPE HTML"));
    EXPECT_EQ(ui.dockWidget_2->windowTitle(), "MainWindow|Project Manager");
    EXPECT_EQ(ui.tabTree->tabText(0), "MainWindow|Project Explorer");
    EXPECT_EQ(ui.logtextBrowser->documentTitle(), "MainWindow|Log");
    EXPECT_EQ(ui.tabTree->tabText(1), "MainWindow|Log");
    // The window title is not one of the form's translated texts.
    EXPECT_EQ(window.windowTitle(), "MainWindow");
}

} // namespace
} // namespace velmora::test
