// The sampled-signal window opened from the main window: a measurement imported
// through the main window opens from "View Data" and by double-click on its Data item,
// is found again by its item, follows a rename, and its edits mark the project unsaved
// and reach the saved project file.
#include "../app/apptest.h"
#include "signalwin.h"

#include "velmora/ui/stylesheet/theme.h"
#include "velmora/widget/vlmdatawidget/samplerecordkit.h"
#include "velmora/widget/vlmdatawidget/samplerecordviewer.h"
#include "velmora/widget/vlmdatawidget/signaltools.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::Window;

// Shares ownership with the project, so a change made through the pointer is a change to the
// project. Null when the item is of another type than VlmSamData.
std::shared_ptr<VlmSamData> samItem(const Window &w, const QString &name)
{
    return std::dynamic_pointer_cast<VlmSamData>(w->vlmmodel->project.at("Folder1").Data.at(name));
}

// Imports a.tdms (one group of Current and Voltage) and selects its row.
QString importTdms(Window &w, const test::TempDir &dir, int n = 5000)
{
    w->dragloadfilewntrance({test::writeFile(dir, "a.tdms", test::tdmsFile(n))});
    test::selectTree(*w, "Folder1", "Data");
    const QStringList items = test::items(*w, "Folder1", "Data");
    EXPECT_EQ(items.size(), 1);
    // The row stays selected for the tests that trigger actionOpenDataFig next without naming an
    // item.
    w->tableWidget_PE->selectRow(0);
    // The size check above only records a failure and goes on; value(0) then gives an empty name
    // where an index would be out of range.
    return items.value(0);
}

// Null both when no window is registered under the item's path and when the one found is of
// another type, so callers assert on the result before using it.
SampleRecordViewer *viewerOf(Window &w, const QString &name)
{
    return dynamic_cast<SampleRecordViewer *>(w->windows().window(ItemPath{"Folder1", "Data", name, std::nullopt}));
}

// Loads r.dat (4096 raw samples) and names its Data item.
QString loadRaw(Window &w, const test::TempDir &dir)
{
    // No row is selected here, unlike in importTdms, so the callers open the item by its path
    // through openDrawn.
    test::writeFile(dir, "r.dat", test::rawFile(4096));
    w->loadfile(dir.file("r.dat"));
    return test::items(*w, "Folder1", "Data").value(0);
}

// Opens the item's window and waits for its trace (null when none opened).
SampleRecordViewer *openDrawn(Window &w, const QString &name)
{
    if (!w->openItemWindow(ItemPath{"Folder1", "Data", name, std::nullopt}))
        return nullptr;
    SampleRecordViewer *v = viewerOf(w, name);
    if (v)
        test::waitTrace(*v);
    return v;
}

TEST(SampleWindowInMain, ViewDataOpensTheItemOnceAndTheTreeSwitchesChannels)
{
    Window w;
    test::TempDir dir;
    const QString name = importTdms(w, dir);
    w->window()->show();
    w->actionContainer.value("actionOpenDataFig")->trigger();
    SampleRecordViewer *v = viewerOf(w, name);
    ASSERT_TRUE(v);
    // The trace is built while events run, so the checks of the plot wait for it.
    test::waitTrace(*v);
    EXPECT_EQ(v->windowTitle(), name);
    EXPECT_EQ(w->windows().subWindowOf(v)->windowTitle(), name);
    EXPECT_EQ(v->model->model, samItem(w, name));   // the project item itself
    EXPECT_EQ(v->currentview.second, "Current");
    EXPECT_EQ(v->treeWidget->topLevelItem(0)->text(0), "Group1");

    // A second request brings the same window forward.
    w->actionContainer.value("actionOpenDataFig")->trigger();
    EXPECT_EQ(w->windows().windows().size(), 1u);
    EXPECT_EQ(w->mdiMain->activeSubWindow(), w->windows().subWindowOf(v));

    QTreeWidgetItem *voltage = v->treeWidget->topLevelItem(0)->child(1);
    // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to the
    // tree widget itself.
    QTest::mouseClick(v->treeWidget->viewport(), Qt::LeftButton, {}, v->treeWidget->visualItemRect(voltage).center());
    test::waitTrace(*v);
    EXPECT_EQ(v->currentview.second, "Voltage");
    EXPECT_TRUE(v->pw->yAxis->label().startsWith("Voltage"));

    // Renamed through the directory the project model uses, it is found by the new path.
    DocumentWindow *doc = w->windows().window(ItemPath{"Folder1", "Data", name, std::nullopt});
    ASSERT_EQ(doc, v);
    // Only the window's path changes, the project item keeps its name. Both titles and the
    // registry lookup have to follow from this one call.
    doc->setItemPath(ItemPath{"Folder1", "Data", "renamed", std::nullopt});
    EXPECT_EQ(v->windowTitle(), "renamed");
    EXPECT_EQ(w->windows().subWindowOf(v)->windowTitle(), "renamed");
    EXPECT_EQ(w->windows().window(ItemPath{"Folder1", "Data", "renamed", std::nullopt}), v);
    // The old path is put back because the item is opened again under its project name below.
    doc->setItemPath(ItemPath{"Folder1", "Data", name, std::nullopt});

    // Closed, it leaves the registry; opened again it is a new window.
    w->windows().close(v->itemPath());
    // No event loop runs here to carry out a posted deletion, so it is delivered by hand. From
    // here on v must not be used; the new window is looked up by its path.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w->windows().windows().empty());
    EXPECT_TRUE(w->openItemWindow(ItemPath{"Folder1", "Data", name, std::nullopt}));
    EXPECT_TRUE(viewerOf(w, name));
}

TEST(SampleWindowInMain, TheFolderViewHidesTheWindowWithItsDataGroup)
{
    Window w;
    test::TempDir dir;
    const QString name = importTdms(w, dir);
    w->window()->show();
    w->actionContainer.value("actionOpenDataFig")->trigger();
    SampleRecordViewer *v = viewerOf(w, name);
    ASSERT_TRUE(v);
    QMdiSubWindow *sub = w->windows().subWindowOf(v);
    // Boxes left from the import and the opening are dropped, so the check below sees just those
    // raised by the change of group.
    w.dialogs->clear();
    test::selectTree(*w, "Folder1", "Table");
    EXPECT_TRUE(w.dialogs->boxes().empty());
    EXPECT_FALSE(sub->isVisible());
    test::selectTree(*w, "Folder1", "Data");
    EXPECT_TRUE(sub->isVisible());
    EXPECT_TRUE(viewerOf(w, name));   // hidden, not closed
}

// The item table's double-click (alldatatableEntrance) opens a Data item's window.
TEST(SampleWindowInMain, DoubleClickOnTheDataItemOpensItsWindow)
{
    Window w;
    test::TempDir dir;
    const QString name = importTdms(w, dir);
    w->window()->show();
    QTableView *table = w->tableWidget_PE;
    // Row 0, column 1 of the table, in viewport coordinates. The main window is shown beforehand
    // so that the table is laid out.
    const QRect cell = table->visualRect(table->model()->index(0, 1));
    // A view takes a double-click as a press followed by the double-click.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    SampleRecordViewer *v = viewerOf(w, name);
    ASSERT_TRUE(v) << "no window after the double-click";
    test::waitTrace(*v);
    EXPECT_GT(v->pw->drawnPoints(), 0);
}

// Each save is checked by loading the file into a second main window, so the values compared come
// from the file and not from the memory of the window that was edited.
TEST(SampleWindowInMain, EditsMarkTheProjectUnsavedAndReachTheSavedFile)
{
    Window w;
    test::TempDir dir;
    const QString name = importTdms(w, dir);
    const QString path = dir.file("p.vlm");
    // One path is queued, for the first save. The later saves queue none and are read back from
    // the same path.
    w.dialogs->files.push_back(path);
    w->actionContainer.value("actionSave")->trigger();
    // Starting from a saved project, the flag seen after the edit can only come from the edit.
    ASSERT_FALSE(w->unsaved);

    w->actionContainer.value("actionOpenDataFig")->trigger();
    SampleRecordViewer *v = viewerOf(w, name);
    ASSERT_TRUE(v);
    test::waitTrace(*v);
    const double before = samItem(w, name)->at("Group1")["Current"].data().at(7);
    // Reversing changes the sign, and -0 equals 0: with a zero sample the comparison with -before
    // would pass even if nothing had been reversed.
    ASSERT_NE(before, 0);
    v->actioncontainer["actionreverse"]->trigger();
    EXPECT_TRUE(w->unsaved);
    EXPECT_TRUE(w->window()->windowTitle().endsWith("*"));
    w->actionContainer.value("actionSave")->trigger();
    EXPECT_FALSE(w->unsaved);

    Window again;
    again->loadproject(path);
    EXPECT_EQ(samItem(again, name)->at("Group1")["Current"].data().at(7), -before);

    // Reset puts the opening state back into the project item; it is saved too.
    v->actioncontainer["actionreset"]->trigger();
    // The save above cleared the flag, so it is the reset that sets it again: going back to the
    // opening state is an edit like any other.
    EXPECT_TRUE(w->unsaved);
    EXPECT_EQ(samItem(w, name)->at("Group1")["Current"].data().at(7), before);
    w->actionContainer.value("actionSave")->trigger();
    Window third;
    third->loadproject(path);
    EXPECT_EQ(samItem(third, name)->at("Group1")["Current"].data().at(7), before);
}

// The rate is changed through the window's own button and dialog, then read back from the saved
// project.
TEST(SampleWindowInMain, ACorrectedSamplingRateMarksTheProjectAndIsSaved)
{
    Window w;
    test::TempDir dir;
    const QString name = loadRaw(w, dir);
    const QString path = dir.file("p.vlm");
    w.dialogs->files.push_back(path);
    w->actionContainer.value("actionSave")->trigger();
    ASSERT_FALSE(w->unsaved);
    SampleRecordViewer *v = openDrawn(w, name);
    ASSERT_TRUE(v);
    auto item = samItem(w, name);
    // The names are taken from the loaded item, as the test does not choose them when it writes
    // the raw file.
    const QString sweep = item->sweeps().front(), ch = (*item)[sweep].channels().front();
    // If the rate were 20000 already, the checks after the dialog would prove nothing.
    ASSERT_NE((*item)[sweep][ch].fs(), 20'000);
    // Set up before the click, which does not return until the modal dialog is closed; the value
    // is entered and accepted from inside the dialog's event loop.
    test::whenModal([](QDialog *d) {
        d->findChild<QDoubleSpinBox *>("doubleSpinBox_rate")->setValue(20'000);
        QTest::mouseClick(d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    QTest::mouseClick(v->ratebutton, Qt::LeftButton);
    EXPECT_TRUE(w->unsaved);
    w->actionContainer.value("actionSave")->trigger();
    Window again;
    again->loadproject(path);
    EXPECT_EQ(samItem(again, name)->at(sweep)[ch].fs(), 20'000);
}

TEST(SampleWindowInMain, AMappedRecordingIsBackedUpWithoutACopyAndStillResets)
{
    Window w;
    test::TempDir dir;
    const QString name = loadRaw(w, dir);
    SampleRecordViewer *v = openDrawn(w, name);
    ASSERT_TRUE(v);
    auto item = samItem(w, name);
    const QString sweep = item->sweeps().front(), ch = (*item)[sweep].channels().front();
    // This handle is taken before the edit and keeps the mapped storage at hand, so it can be
    // compared once the item holds other data.
    const NdArray mapped = (*item)[sweep][ch].data();
    ASSERT_TRUE(mapped.isReadOnly());
    // Shared storage shows that the backup did not duplicate the samples. This works as long as an
    // edit gives the item new storage and does not write into the old one.
    EXPECT_TRUE((*v->backup())[sweep][ch].data().sharesStorageWith(mapped));
    v->actioncontainer["actionreverse"]->trigger();
    EXPECT_EQ((*item)[sweep][ch].data().at(8), -2.0);
    EXPECT_EQ(mapped.at(8), 2.0);   // the file is never written
    v->actioncontainer["actionreset"]->trigger();
    EXPECT_EQ((*item)[sweep][ch].data().at(8), 2.0);
}

TEST(SampleWindowInMain, AChannelWithoutARateIsRefusedWithAMessageAndNoWindow)
{
    Window w;
    test::TempDir dir;
    const QString name = importTdms(w, dir, 64);
    auto item = samItem(w, name);
    (*item)["Group1"]["Voltage"].info().insert("fs", 0);
    // Messages of the import are dropped, so the count of one below belongs to the refused
    // opening.
    w.dialogs->clear();
    w->actionContainer.value("actionOpenDataFig")->trigger();
    // Deletions posted during the refusal are carried out before the registry is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w->windows().windows().empty());
    ASSERT_EQ(w.dialogs->boxes().size(), 1u);
    // Voltage is not the channel a window shows first, that is Current, whose rate is left as
    // imported. The refusal therefore has to come from looking beyond the channel on view.
    EXPECT_TRUE(w.dialogs->boxes()[0].text.contains("Channel Voltage of sweep Group1 has no valid sampling rate."))
        << w.dialogs->boxes()[0].text.toStdString();
    EXPECT_EQ((*item)["Group1"]["Current"].size(), 64);   // the item is as it was
}

TEST(SampleWindowInMain, EveryKindOfMeasurementFileOpens)
{
    Window w;
    test::TempDir dir;
    // Two formats come in through the drop entrance and the raw file through loadfile; all three
    // must end up in the same Data group.
    w->dragloadfilewntrance({test::writeFile(dir, "a.tdms", test::tdmsFile(64)), test::writeFile(dir, "b.abf", test::abfFile(64))});
    test::writeFile(dir, "r.dat", test::rawFile(64));
    w->loadfile(dir.file("r.dat"));
    const QStringList items = test::items(*w, "Folder1", "Data");
    ASSERT_EQ(items.size(), 3);
    for (const QString &name : items) {
        // Names the item in any failure of this round, as the checks are the same for each file.
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(w->openItemWindow(ItemPath{"Folder1", "Data", name, std::nullopt}));
        SampleRecordViewer *v = viewerOf(w, name);
        ASSERT_TRUE(v);
        test::waitTrace(*v);
        EXPECT_GT(v->pw->drawnPoints(), 0);
        EXPECT_TRUE(v->cv1 && v->cv2);
    }
}

// QIcon has no comparison of its own, so icons are compared as images drawn at one fixed size.
QImage iconImage(const QIcon &icon) { return icon.pixmap(24, 24).toImage(); }

// Opens the imported item's window in a shown main window, its trace built.
SampleRecordViewer *openWindow(Window &w, const test::TempDir &dir)
{
    const QString name = importTdms(w, dir);
    w->window()->show();
    return openDrawn(w, name);
}

// Pixels of a widget as drawn that are near its tool bar's text colour.
int inkPixels(QWidget *widget, QColor ink)
{
    // The widget is drawn afresh into the image, so this does not depend on what covers it on the
    // screen.
    const QImage image = widget->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The sum is compared with 90 first and the result added as 0 or 1. With black ink, a
            // pixel of 20, 30, 30 differs by 80 and counts; one of 30, 30, 30 differs by exactly
            // 90 and does not. The margin lets in the softened edges of the arrow.
            n += std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) + std::abs(c.blue() - ink.blue()) < 90;
        }
    return n;
}

// The window stays open through all four themes, so each round also checks that the icons of the
// theme before it were replaced.
TEST(SampleWindowInMain, AnOpenWindowTakesTheIconsOfEveryThemeChosen)
{
    Window w;
    test::TempDir dir;
    SampleRecordViewer *v = openWindow(w, dir);
    ASSERT_TRUE(v);
    // Small enough that both tool bars need their extension buttons.
    QMdiSubWindow *sub = w->windows().subWindowOf(v);
    // Back to the normal state first, since a maximised window would not keep the small size.
    sub->showNormal();
    sub->resize(300, 250);
    const QList<QAction *> themes = w->menuContainer.value("menuAppearance")->actions();
    for (const char *theme : {"dark", "darkblue", "lightgray", "lightblue"}) {
        SCOPED_TRACE(theme);
        const auto entry = std::find_if(themes.begin(), themes.end(),
                                        [&](QAction *a) { return a->data().toString() == theme; });
        // Stops the test before the end iterator is dereferenced when the menu has no such theme.
        ASSERT_NE(entry, themes.end());
        (*entry)->trigger();
        // The expected icons are loaded by path from the theme's icon style, independently of the
        // window, and then compared with those on its actions.
        const QString style = findTheme(theme)->icostyle;
        for (const auto &[action, ico] : std::vector<std::pair<const char *, const char *>>{
                 {"actionreset", "reset"}, {"actionautoscale", "scale"}, {"actiondfilter", "fillter"}, {"actioneval", "eval"}}) {
            EXPECT_EQ(iconImage(v->actioncontainer[action]->icon()), iconImage(QIcon(iconPath(style, ico)))) << action;
        }
        // The extension buttons' arrows show in the bars' text colour.
        QCoreApplication::processEvents();
        for (QToolBar *bar : {v->toolBar, v->toolBarAnalysis}) {
            // The object name Qt itself gives to a tool bar's extension button; the button shows
            // only when the bar is too short for its actions.
            auto *more = bar->findChild<QToolButton *>("qt_toolbar_ext_button");
            ASSERT_TRUE(more && more->isVisible()) << bar->objectName().toStdString();
            EXPECT_GE(inkPixels(more, bar->palette().color(QPalette::ButtonText)), 8) << bar->objectName().toStdString();
        }
    }
}

TEST(SampleWindowInMain, ALanguageSwitchReachesTheOpenWindowAndItsDialogs)
{
    Window w;
    test::TempDir dir;
    SampleRecordViewer *v = openWindow(w, dir);
    ASSERT_TRUE(v);
    // The tool is opened before the first switch and stays open through both, so its texts have to
    // be changed in place and not just set when it is built.
    v->actioncontainer["actiondenoise"]->trigger();
    ToolDialog *tool = v->signaltools->dialog();
    ASSERT_TRUE(tool);
    const QString title = v->windowTitle();
    // What a user reads in the window, its open tool and the expression question.
    auto shown = [&] {
        QString expressionButtons;
        test::whenModal([&](QDialog *d) {
            auto *box = d->findChild<QDialogButtonBox *>("buttonBox");
            expressionButtons = box->button(QDialogButtonBox::Ok)->text() + "|" + box->button(QDialogButtonBox::Cancel)->text();
            // Escape leaves the question without an expression, so reading its buttons starts no
            // calculation.
            QTest::keyClick(d, Qt::Key_Escape);
        });
        // Returns once the question is closed, so expressionButtons, captured by reference, is
        // filled before the list below is made.
        v->actioncontainer["actioneval"]->trigger();
        // section keeps what stands before the first space of a level label, so the rest of the
        // label is not compared.
        return QStringList{v->actioncontainer["actionreset"]->text(), v->actioncontainer["actionreset"]->toolTip(),
                           v->btn_start->text(), v->statusbar->currentMessage(), v->baselinecurose->labelText().section(' ', 0, 0),
                           v->levelcurose->labelText().section(' ', 0, 0), v->pw->xAxis->label(), tool->windowTitle(),
                           tool->buttonBox->button(QDialogButtonBox::Ok)->text(), expressionButtons};
    };
    // In the order of the list made by shown; an entry added there needs its place here and in the
    // Chinese list.
    const QStringList english{"Reset", "Reset", "Play", "idle", "baseline", "threshold", "Time (s)", "Denoise", "Apply",
                              "OK|Cancel"};
    EXPECT_EQ(shown(), english);

    w->actionContainer.value("actionChinese")->trigger();
    // Qt posts the language change to the top-level widgets, so it is delivered here before the
    // texts are read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(shown(), (QStringList{"重置", "重置", "播放", "空闲", "基线", "阈值", "时间 (s)", "降噪", "应用", "确定|取消"}));
    EXPECT_EQ(v->windowTitle(), title);   // the item's name stays

    // Switching back shows that the English texts return too and that nothing keeps its Chinese
    // text.
    w->actionContainer.value("actionEnglish")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    EXPECT_EQ(shown(), english);
}

} // namespace
} // namespace velmora
