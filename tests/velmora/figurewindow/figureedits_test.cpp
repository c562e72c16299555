// Edits made in a figure window are edits of the project: each marks it changed, so
// that New Project, Open Project and closing the program ask before they drop it,
// and the project saved holds the figure as it was edited and gives it back.
#include "figfixture.h"

#include "../app/apptest.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artistparmsetter.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/axeseditor.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/canvaseditor.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/paramsetterkit.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/drawtextset.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"
#include "velmora/widget/windowregistry.h"

#include "plot/lines.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace velmora;
using namespace velmora::vlmfig;
using velmora::test::Window;

namespace {

// A figure window of the project: two axes, a line element on ax0, a reference line
// on ax1.
Fig2DCore *addFigure(Velmora &v, const QString &name)
{
    // The fixture's own lines are plotted straight on the axes; the curve the tests edit is
    // "line0", added below and found again by the pair "ax0", "line0".
    Fig2DCore *w = vlmfig::test::newFigure(name);
    plot::Axes *ax0 = w->setupio().axes("ax0");
    auto curve = std::make_shared<VlmLine2d>("line0", makeXYData({0, 1, 2, 3}, {1, 3, 2, 4}), ax0);
    curve->create();
    w->addartist(ax0, curve);
    // A vertical line at x = 1. The first test presses on it at the data point (1, 0.5) and reads
    // it back after loading as "infline1".
    w->addinfline(Record{{"linetype", "VLine"}, {"pos", 1.0}, {"min", 0.0}, {"max", 1.0}}, QStringLiteral("ax1"));
    auto record = std::make_shared<FigureItem>();
    record->figtype = "Line";
    record->figDM = "2D";
    // The window's path is built from the name the model returns, under the root item.
    // figureWindow looks under "Folder1", so it finds the window only while that is the root item.
    const QString item = v.vlmmodel->addFigureItem(record, name);
    v.openFigureWindow(w, ItemPath{*v.vlmmodel->rootitem(), "Figure", item, std::nullopt});
    velmora::test::settle();
    // Drawn once before callers turn data points into mouse positions through the axes'
    // transforms.
    w->canvas()->draw();
    return w;
}

Fig2DCore *figureWindow(Velmora &v, const QString &name)
{
    // Gives null both when no window is registered under the path and when the window there is of
    // another type.
    return dynamic_cast<Fig2DCore *>(v.windows().window(ItemPath{"Folder1", "Figure", name, std::nullopt}));
}

// Answers the next modal dialog of type D with fill(dialog) and OK.
template <class D>
void answerNextDialog(std::function<void(D *)> fill)
{
    // Call this before the action that opens the dialog: a modal dialog holds up its caller, so
    // the answer has to come from a timer running in the dialog's own event loop. The timer is on
    // the heap because it outlives this function, and deletes itself on either way out.
    auto *timer = new QTimer;
    // Shared, because the lambda holds its captures as const copies and still has to count. At 5
    // ms a tick, the 201st miss gives up after about one second.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, fill] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *d = qobject_cast<D *>(modal)) {
            // Stopped before fill runs, so that events handled inside fill cannot answer the same
            // dialog twice.
            timer->stop();
            timer->deleteLater();
            fill(d);
            d->accept();
        } else if (++*tries > 200) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no dialog came up";
            // A dialog of another type is rejected so that the code waiting on it returns and the
            // test fails instead of hanging.
            if (auto *other = qobject_cast<QDialog *>(modal)) other->reject();
        }
    });
    timer->start(5);
}

// The project saved under its name: no mark.
void saved(Window &w)
{
    w.dialogs->clear();
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(w->saveproject());
    ASSERT_FALSE(w->unsaved);
    ASSERT_FALSE(w->window()->windowTitle().endsWith('*'));
}

void doubleClickNode(Fig2DCore &f, QTreeWidgetItem *node)
{
    // The signal is emitted by hand, with the node made current first as a real double-click
    // would. Callers use the opened editor on their next line, so it must not block here.
    f.figtree->setCurrentItem(node);
    emit f.figtree->itemDoubleClicked(node, 0);
}

} // namespace

TEST(FigureEdits, EveryEditInAFigureWindowMarksTheProjectAndTheSaveHoldsIt)
{
    velmora::test::TempDir dir;
    const QString path = dir.file("edits.vlm");
    Window w;
    w->window()->show();
    Fig2DCore *f = addFigure(*w, "Graph1");
    // One file name is queued for the first save; the later saves queue none and go to the same
    // project file.
    w.dialogs->files.push_back(path);
    saved(w);

    // Looking is no edit: a click on the tree, a click on the reference line, a release.
    f->figtree->setCurrentItem(f->mapobjtoitem("ax0", "line0"));
    plot::Axes *ax1 = f->setupio().axes("ax1");
    QTest::mouseClick(f->canvas(), Qt::LeftButton, {}, vlmfig::test::atData(*f, ax1, 1.0, 0.5));
    // The press landed on the reference line, so the release must have let go of it.
    ASSERT_EQ(f->dragged(), nullptr);
    QTest::keyClick(f->canvas(), Qt::Key_Escape);
    velmora::test::settle();
    EXPECT_FALSE(w->unsaved);
    EXPECT_FALSE(w->window()->windowTitle().endsWith('*'));

    // The entries run in order on one figure and build on each other: the twin must be added
    // before it is deleted, and the line dragged from x = 1 must still be there. Their results are
    // checked together after the reload.
    const struct {
        const char *what;
        std::function<void()> edit;
    } edits[] = {
        {"the line's settings dialog",
         [&] {
             doubleClickNode(*f, f->mapobjtoitem("ax0", "line0"));
             auto *dialog = f->findChild<figureeditwidget::ArtistParmSetter *>();
             ASSERT_NE(dialog, nullptr);
             auto *width = dialog->findChild<QDoubleSpinBox *>("linewidth");
             ASSERT_NE(width, nullptr);
             width->setValue(4.5);
             dialog->accept();
         }},
        {"the axes setter",
         [&] {
             doubleClickNode(*f, f->mapobjtoitem("ax0"));
             ASSERT_TRUE(f->axediter);
             f->axediter->setwidget->axtitleEdit->setText("edited title");
             f->axediter->setwidget->applyaxset->click();
             f->axediter->close();
         }},
        {"the canvas setter",
         [&] {
             doubleClickNode(*f, f->figtree->topLevelItem(0));
             ASSERT_TRUE(f->canvasditer);
             // The width is in centimetres: 18 / 2.54 is about 7.09 inches, which the reloaded
             // figure is compared with.
             f->canvasditer->setwidget->figwidth->setValue(18);
             f->canvasditer->bt_ok->click();
         }},
        {"a text added by a double-click on the canvas",
         [&] {
             answerNextDialog<figureeditwidget::MpltextEditer>([](figureeditwidget::MpltextEditer *d) {
                 d->rbtext->setChecked(true);
                 d->lineEdittext->setText("added");
             });
             // Half the width and 3% of the height is a point below the axes, so the text belongs
             // to the figure and is counted by text().
             QTest::mouseDClick(f->canvas(), Qt::LeftButton, {}, vlmfig::test::atFraction(*f, 0.5, 0.03));
             QTest::qWait(20);
             ASSERT_EQ(f->setupio().text().size(), 1u);
         }},
        {"the reference line dragged",
         [&] {
             // The canvas setter has changed the figure's size, so it is redrawn before data
             // points are turned into pixels.
             f->canvas()->draw();
             vlmfig::test::drag(f->canvas(), vlmfig::test::atData(*f, ax1, 1.0, 0.5),
                                vlmfig::test::atData(*f, ax1, 2.5, 0.5));
         }},
        {"a twin axes added from the tree menu",
         [&] {
             f->figtree->setCurrentItem(f->mapobjtoitem("ax0"));
             f->actioncontainer.value("actiontwinxaxis")->trigger();
         }},
        {"the twin deleted from the tree menu",
         [&] {
             f->figtree->setCurrentItem(f->mapobjtoitem("ax0_twinx"));
             // Queued before the trigger, which does not return until the question is answered.
             QTimer::singleShot(0, [] {
                 if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                     box->button(QMessageBox::Yes)->click();
             });
             f->actioncontainer.value("actiondeleteaxes")->trigger();
             ASSERT_EQ(f->setupio().axcount(), 2);
         }},
        {"a zoom with the toolbar",
         [&] {
             f->actioncontainer.value("Zoom")->trigger();
             plot::Axes *ax0 = f->setupio().axes("ax0");
             vlmfig::test::drag(f->canvas(), vlmfig::test::atData(*f, ax0, 0.5, 1.5),
                                vlmfig::test::atData(*f, ax0, 2.5, 3.5));
             // The action is a toggle: the first trigger starts zooming and this one ends it.
             f->actioncontainer.value("Zoom")->trigger();
         }},
    };
    for (const auto &e : edits) {
        SCOPED_TRACE(e.what);
        // Saving before each edit clears the mark, so a mark seen afterwards comes from this edit
        // alone.
        saved(w);
        e.edit();
        velmora::test::settle();
        EXPECT_TRUE(w->unsaved);
        EXPECT_TRUE(w->window()->windowTitle().endsWith('*'));
    }

    // New Project asks before the edits go; Cancel keeps them.
    ASSERT_TRUE(w->unsaved);
    w.dialogs->clear();
    w.dialogs->buttons.push_back(QMessageBox::Cancel);
    w->actionContainer.value("actionnewpj")->trigger();
    EXPECT_EQ(w.dialogs->boxes().size(), 1u);
    ASSERT_EQ(figureWindow(*w, "Graph1"), f);

    // The project saved holds the figure as edited, and gives it back.
    const auto line = std::dynamic_pointer_cast<VlmLine2d>(f->element("ax0", "line0"));
    ASSERT_TRUE(line);
    const Record lineparm = line->plotparm();
    const auto ylim = f->setupio().axes("ax0")->get_ylim();
    // The loop saves before an edit, not after, so the zoom reaches the file only with this save.
    saved(w);
    Window again;
    again->loadproject(path);
    velmora::test::settle();
    // Building the figure while loading must not count as an edit.
    EXPECT_FALSE(again->unsaved);
    Fig2DCore *back = figureWindow(*again, "Graph1");
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->element("ax0", "line0")->plotparm().identical(lineparm));
    EXPECT_EQ(back->setupio().axes("ax0")->get_title(), "edited title");
    EXPECT_NEAR(back->fig()->get_size_inches().first, 18 / 2.54, 0.01);
    ASSERT_EQ(back->setupio().text().size(), 1u);
    EXPECT_EQ(back->setupio().axcount(), 2);
    // The drag ends on a whole pixel, hence the wide tolerance; the limits below are stored
    // numbers and must match closely.
    EXPECT_NEAR(back->element("ax1", "infline1")->plotparm().at("pos").toDouble(), 2.5, 0.1);
    EXPECT_NEAR(back->setupio().axes("ax0")->get_ylim().first, ylim.first, 1e-9);
    EXPECT_NEAR(back->setupio().axes("ax0")->get_ylim().second, ylim.second, 1e-9);
}

TEST(FigureEdits, OpenProjectAndClosingTheProgramAskAfterAFigureEdit)
{
    velmora::test::TempDir dir;
    const QString path = dir.file("edits.vlm");
    Window w;
    Fig2DCore *f = addFigure(*w, "Graph1");
    w.dialogs->files.push_back(path);
    saved(w);
    // The edit is made by a direct call, without dialog or mouse, and must still mark the project.
    f->addinfline(Record{{"linetype", "HLine"}, {"pos", 2.0}, {"min", 0.0}, {"max", 1.0}}, QStringLiteral("ax0"));
    velmora::test::settle();
    ASSERT_TRUE(w->unsaved);

    // Open Project: Cancel keeps the project with its figure.
    w.dialogs->clear();
    w.dialogs->buttons.push_back(QMessageBox::Cancel);
    w->actionContainer.value("actionopenpj")->trigger();
    ASSERT_EQ(w.dialogs->boxes().size(), 1u);
    EXPECT_EQ(figureWindow(*w, "Graph1"), f);

    // Closing the program asks; No keeps it open.
    w.dialogs->clear();
    w.dialogs->buttons.push_back(QMessageBox::No);
    // close() returns false when the window refuses to close, which is what the answer No must
    // lead to.
    EXPECT_FALSE(w->window()->close());
    EXPECT_EQ(w.dialogs->boxes().size(), 1u);
    EXPECT_TRUE(w.exits.empty());
}

TEST(FigureEdits, AWindowKeptOpenWhenItsItemWentMarksNothing)
{
    velmora::test::TempDir dir;
    Window w;
    velmora::test::selectTree(*w, "Folder1", "Figure");
    // A QPointer turns null when the window is destroyed, so the check after the deletion shows
    // that it is still alive.
    QPointer<Fig2DCore> kept = addFigure(*w, "Graph1");
    // The item is deleted and its window kept (No to "Delete the current figure!").
    QTimer::singleShot(0, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(QMessageBox::No)->click();
    });
    w->vlmmodel->deletDataItems("Folder1", "Figure", {"Graph1"});
    velmora::test::settle();
    ASSERT_TRUE(kept);
    EXPECT_TRUE(velmora::test::items(*w, "Folder1", "Figure").isEmpty());
    w.dialogs->files.push_back(dir.file("p.vlm"));
    // Deleting the item is itself a change to the project, so it is saved first; any mark after
    // this could come only from the kept window.
    saved(w);
    kept->addinfline(Record{{"linetype", "HLine"}, {"pos", 2.0}, {"min", 0.0}, {"max", 1.0}}, QStringLiteral("ax0"));
    velmora::test::settle();
    EXPECT_FALSE(w->unsaved);
    kept->closeWindow(true);
}
