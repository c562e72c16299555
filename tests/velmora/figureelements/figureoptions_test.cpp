// The figure options dialog: the tree and pages it builds from a figure parameter
// dictionary and builds again, its canvas page, what OK, Apply and Cancel hand back,
// apply to all, its keys; and over a figure window: what the user sets is what the
// figure draws and what its file keeps, Cancel after Apply puts the figure back, and a
// dictionary the figure refuses changes nothing.
#include "elementfixture.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineconfig.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artistparmsetter.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/axeseditor.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/canvaseditor.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/paramsetterkit.h"
#include "velmora/apps/visualization/figureeditwidget/mplparamediter/paramedit.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/apps/visualization/vlmfig/artist/linekinds.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"

#include "core/errors.h"
#include "plot/colors.h"
#include "plot/text.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTableWidget>
#include <QToolButton>
#include <QTest>
#include <QTranslator>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace velmora::vlmfig::test {
namespace {

using figureeditwidget::AxesEdit;
using figureeditwidget::FigureParamEditer;
using figureeditwidget::LineEditor;

// Canvas part of a parameter dictionary. A null ratio argument leaves its key out altogether, so a
// test can tell a figure without ratios from one whose ratio list holds a single entry.
Record canvasRecord(const Value &heights = Value(), const Value &widths = Value())
{
    Record r{{"figsize", List{16.0, 9.5}}, {"facecolor", "#ffffffff"}, {"autolayout", false}, {"top", 0.9},
             {"bottom", 0.125},            {"left", 0.1},               {"right", 0.95},       {"hspace", 0.2},
             {"wspace", 0.3}};
    if (!heights.isNull()) r.insert("height_ratios", heights);
    if (!widths.isNull()) r.insert("width_ratios", widths);
    // This key is present on purpose in the input: the canvas page's own record must not contain
    // it, and RatioTablesAndTheRecordReadBack checks that it is gone.
    r.insert("suptitle", Record{{"label", "kept out"}});
    return r;
}

// A figure of two axes and three lines, as a window reads its parameters.
struct Figure : ::testing::Test {
    void SetUp() override
    {
        registerlinekinds(artistobj());
        // The name line0 is used on both axes, so no test can take an element's name for its
        // identity. The first one is keyed "line0" in the parameter dictionary, its namesake
        // "ax1/line0".
        for (const auto &[name, ax] : {std::pair{"line0", ax0}, std::pair{"line1", ax0}, std::pair{"line0", ax1}}) {
            auto el = std::make_shared<VlmLine2d>(name, makeXYData({0, 1, 2, 3}, {1, 3, 2, 5}), ax);
            el->create();
            w->addartist(ax, el);
        }
    }
    // Opens the dialog the way the window's own action does. The result is null when the window
    // holds no dialog of this type, so callers assert on it before use. A second call after Cancel
    // returns the same object, refilled from the figure.
    FigureParamEditer *open()
    {
        w->actioncontainer.value("actionSetup")->trigger();
        return qobject_cast<FigureParamEditer *>(w->parmsetdialog.data());
    }
    // Must stay declared before ax0 and ax1: members are initialised in order of declaration, and
    // both pointers are taken from this window.
    WindowGuard w{emptyFigure("options")};
    plot::Axes *ax0 = w->setupio().axes("ax0");
    plot::Axes *ax1 = w->setupio().axes("ax1");
};

// Flattens the tree into one string per node, parents before children, so that a single comparison
// covers order, nesting and both columns. Two spaces stand for each level: an axes below the root
// gives "  ax0|axes", a line below it "    line0|Line2d".
QStringList tree(const QTreeWidget *t)
{
    QStringList out;
    // A std::function rather than auto, because the lambda calls itself by name through the
    // reference capture.
    std::function<void(const QTreeWidgetItem *, int)> walk = [&](const QTreeWidgetItem *it, int depth) {
        out << QString(depth * 2, u' ') + it->text(0) + QLatin1Char('|') + it->text(1);
        for (int i = 0; i < it->childCount(); ++i) walk(it->child(i), depth + 1);
    };
    for (int i = 0; i < t->topLevelItemCount(); ++i) walk(t->topLevelItem(i), 0);
    return out;
}

// Searches the first column at every depth and returns the first match, or null. With this fixture
// "line0" is ambiguous, so the tests select only texts that occur once, such as "line1" or "ax1".
QTreeWidgetItem *node(QTreeWidget *t, const QString &text)
{
    const auto found = t->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

} // namespace

TEST_F(Figure, TheTreeHoldsTheAxesAndTheElementsThatHaveAnEditor)
{
    Record parm = w->figureoptions();
    // An element of a kind without an editor gets no node and no page.
    Record artists = parm.at("artristparm").toRecord();
    // The dictionary entry is complete, with a type, an axes and settings; only the missing editor
    // for its type keeps it out of the tree compared below.
    artists.insert("note", Record{{"artristtype", "TextNote"}, {"axname", "ax1"}, {"parm", Record{}}});
    parm.insert("artristparm", artists);
    FigureParamEditer d(nullptr, parm);
    EXPECT_EQ(tree(d.treeWidget), (QStringList{"Figure|Canvas", "  ax0|axes", "    line0|Line2d", "    line1|Line2d",
                                               "  ax1|axes", "    line0|Line2d"}));
    // One canvas page, two axes pages and three line pages. The note would have made it seven.
    EXPECT_EQ(d.tabWidget->count(), 1 + 2 + 3);
    // With the tab bar hidden, the tree is what switches the pages, so each node has to lead to
    // the right one.
    EXPECT_TRUE(d.tabWidget->tabBar()->isHidden());
    EXPECT_EQ(d.windowModality(), Qt::WindowModal);
    // The namesake on the second axes is kept apart by its key.
    ASSERT_NE(d.artistEditor("ax1/line0"), nullptr);
    // The object name carries the full key, not the bare element name, which keeps the two line0
    // editors distinguishable.
    EXPECT_EQ(d.artistEditor("ax1/line0")->objectName(), "ax1/line0");

    // Selecting a node shows its page under its caption.
    const std::vector<std::tuple<QString, QWidget *, QString>> pages{
        {"ax1", d.axesEditor("ax1"), "axes_ax1"},
        {"line1", d.artistEditor("line1")->parentWidget()->parentWidget(), "Line2d_line1"},
        {"Figure", d.tabWidget->widget(0), "Figure_Canvas"}};
    // An axes editor is itself the tab page, while an element editor lies two parents below its
    // page, hence the double parentWidget above. The caption is type first, then name, as in
    // "axes_ax1", but the root reads the other way round, "Figure_Canvas".
    for (const auto &[text, page, caption] : pages) {
        d.treeWidget->setCurrentItem(node(d.treeWidget, text));
        EXPECT_EQ(d.tabWidget->currentWidget(), page) << text.toStdString();
        EXPECT_EQ(d.label_4->text(), caption);
    }
}

TEST_F(Figure, RebuildingAddsDropsAndRefillsOnlyWhatChanged)
{
    const Record parm = w->figureoptions();
    FigureParamEditer d(nullptr, parm);
    // These pointers are used again after both rebuilds, so the test also relies on an editor
    // surviving as long as its axes stays in the dictionary.
    AxesEdit *e0 = d.axesEditor("ax0");
    AxesEdit *e1 = d.axesEditor("ax1");
    // The typed titles are in no dictionary, which makes them markers: an editor that is refilled
    // loses its text, one that is left alone keeps it.
    e0->axtitleEdit->setText("typed");
    e1->axtitleEdit->setText("typed");
    d.rebuild(parm);   // the same: nothing added, nothing refilled
    EXPECT_EQ(d.tabWidget->count(), 6);
    EXPECT_EQ(e0->axtitleEdit->text(), "typed");
    EXPECT_EQ(d.tabWidget->currentIndex(), 0);

    // New limits of ax1 refill its editor only; a new element gets its page, a gone one loses it.
    Record next = parm;
    // Each nested record is taken out as a copy, so every changed level must be inserted into its
    // parent again, innermost first: xaxisparm into ax1, ax1 into axesparm, axesparm into next.
    // Leaving out one step would rebuild with the old limits.
    Record axes = next.at("axesparm").toRecord();
    Record ax1rec = axes.at("ax1").toRecord();
    Record x = ax1rec.at("xaxisparm").toRecord();
    x.insert("xlim", List{-5.0, 5.0});
    ax1rec.insert("xaxisparm", x);
    axes.insert("ax1", ax1rec);
    next.insert("axesparm", axes);
    Record artists = next.at("artristparm").toRecord();
    Record added = artists.at("line1").toRecord();
    // line9 is line1's record under a new key, a new name and a new axes, so one rebuild has to
    // drop a page under ax0 and add one under ax1.
    added.insert("axname", "ax1");
    added.insert("artistname", "line9");
    artists.insert("line9", added);
    artists.remove("line1");
    next.insert("artristparm", artists);
    d.rebuild(next);
    EXPECT_EQ(e0->axtitleEdit->text(), "typed");
    // The record of ax1 holds an empty title. Changing only its limits is therefore enough to wipe
    // the typed text, since the editor is refilled as a whole.
    EXPECT_EQ(e1->axtitleEdit->text(), "");
    EXPECT_EQ(e1->xlimmin->text(), "-5.0");
    EXPECT_EQ(tree(d.treeWidget), (QStringList{"Figure|Canvas", "  ax0|axes", "    line0|Line2d", "  ax1|axes",
                                               "    line0|Line2d", "    line9|Line2d"}));
    EXPECT_EQ(d.artistEditor("line1"), nullptr);
    EXPECT_NE(d.artistEditor("line9"), nullptr);
    // Flushes deletions that are waiting for the event loop, which does not run here, so the count
    // is taken with no dropped page still pending. It is 6 again: one page gone, one added.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(d.tabWidget->count(), 6);
    // The read-back must follow the rebuilt dictionary too: line1 has no entry left, and line9
    // comes after the ones that were there before.
    EXPECT_EQ(d.readartristparm().keys(), (QStringList{"line0", "ax1/line0", "line9"}));
}

TEST(FigureOptionsCanvas, RatioTablesAndTheRecordReadBack)
{
    struct Case {
        const char *what;
        Value heights, widths;
        // Passed as the dialog's third argument. It decides whether ratios are part of the record
        // at all: with it, missing ratios come back as a list of one; without it, neither key
        // comes back, even if ratios went in.
        bool grid;
        bool heightsShown;
        Value heightsBack, widthsBack;   // null: no key
    };
    // A table is shown only when there is more than one ratio to set. A single height of 1 stays
    // hidden yet is read back as {1}, and {1, 2.5} is shown even in the case without a grid, where
    // it is not read back.
    const std::vector<Case> cases{
        {"no ratios, grid", Value(), Value(), true, false, List{1}, List{1}},
        {"one row, grid", List{1}, List{2, 3}, true, false, List{1}, List{2.0, 3.0}},
        {"two rows", List{1, 2.5}, Value(), true, true, List{1.0, 2.5}, List{1}},
        {"no grid", List{1, 2.5}, List{1, 1}, false, true, Value(), Value()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FigureParamEditer d(nullptr,
                            Record{{"figureparam", canvasRecord(c.heights, c.widths)}, {"axesparm", Record{}}, {"artristparm", Record{}}},
                            c.grid);
        EXPECT_EQ(!d.htb->isHidden(), c.heightsShown);
        EXPECT_EQ(!d.label_18->isHidden(), c.heightsShown);
        if (c.heightsShown) {
            // Ratios lie in row 0, one column each, and a whole number is shown without decimals:
            // 1 gives "1", not "1.0".
            EXPECT_EQ(d.htb->item(0, 0)->text(), "1");
            EXPECT_EQ(d.htb->item(0, 1)->text(), "2.5");
            EXPECT_EQ(d.htb->item(0, 1)->textAlignment(), int(Qt::AlignCenter));
        }
        const Record back = d.readfigsetting();
        EXPECT_EQ(back.value("height_ratios"), c.heightsBack);
        EXPECT_EQ(back.value("width_ratios"), c.widthsBack);
        EXPECT_FALSE(back.contains("suptitle"));
        EXPECT_EQ(back.at("figsize"), (List{16.0, 9.5}));
        EXPECT_EQ(back.at("facecolor"), Value("#ffffffff"));
        EXPECT_EQ(back.at("autolayout"), Value(false));
        // Reading has no side effect: a second read gives an equal record. Apply followed by OK
        // depends on that.
        EXPECT_EQ(d.readfigsetting(), back);
    }
    // A ratio cell that holds no number stops OK and Apply; the dialog stays open.
    FigureParamEditer d(nullptr,
                        Record{{"figureparam", canvasRecord(List{1, 2})}, {"axesparm", Record{}}, {"artristparm", Record{}}}, true);
    d.htb->item(0, 0)->setText("x");
    QSignalSpy spy(&d, &FigureParamEditer::parmSignal);
    // The dialog has to be shown first, otherwise the later check that it stayed open would say
    // nothing.
    d.show();
    d.bt_ok->click();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(d.isVisible());
    // The click has already returned while the message is still up, so the box does not block. It
    // is a child of the dialog, which is how the tests get hold of it.
    auto *box = d.findChild<QMessageBox *>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains("A ratio cell does not hold a number.")) << box->text().toStdString();
    box->close();
}

// The size and the margins of a figure laid out by the engine hold more decimals than
// the boxes show: an OK without an edit gives them back as they were (the rounded ones
// moved the axes and resized the figure), a box edited or a value it clamped gives
// what the box holds.
TEST(FigureOptionsCanvas, SizeAndMarginsComeBackAsHeldUntilEdited)
{
    // Values with more decimals than the boxes show, as a layout engine leaves them. Any of them
    // read straight from its box would come back rounded and fail the exact comparisons below.
    Record held = canvasRecord();
    held.insert("figsize", List{11.9888, 10.0076});
    held.insert("top", 0.9481810490693741);
    held.insert("left", 0.11148628766478341);
    held.insert("wspace", 0.2767299435631619);
    const Record parm{{"figureparam", held}, {"axesparm", Record{}}, {"artristparm", Record{}}};
    const struct {
        const char *what;
        std::function<void(FigureParamEditer &)> edit;
        Value figsize, top, left;
    } cases[] = {
        {"nothing edited", [](FigureParamEditer &) {}, List{11.9888, 10.0076}, 0.9481810490693741, 0.11148628766478341},
        {"top edited", [](FigureParamEditer &d) { d.sub_top->setValue(0.9); }, List{11.9888, 10.0076}, 0.9, 0.11148628766478341},
        {"stepped away and back", [](FigureParamEditer &d) { d.sub_left->stepUp(); d.sub_left->stepDown(); d.figwidth->setValue(12.5); },
         List{12.5, 10.0076}, 0.9481810490693741, 0.11148628766478341},
    };
    // The held value is kept per box, not per record: setting the width to 12.5 gives {12.5,
    // 10.0076}, with the height still exact. Stepping the left margin up and down again ends on
    // the text first shown, so it counts as unedited and yields 0.11148628766478341, not its
    // rounding.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FigureParamEditer d(nullptr, parm);
        c.edit(d);
        const Record back = d.readfigsetting();
        EXPECT_EQ(back.at("figsize"), c.figsize);
        EXPECT_EQ(back.at("top"), c.top);
        EXPECT_EQ(back.at("left"), c.left);
        EXPECT_EQ(back.at("wspace"), Value(0.2767299435631619));
    }
    // A width beyond the box's range comes back as the box holds it.
    Record wide = held;
    // Nobody edits this width, yet 812.25 must not come back, because the box could only take it
    // as 500. A check for "edited or not" alone would miss this case; the box's value also has to
    // be the rounded form of the held one.
    wide.insert("figsize", List{812.25, 10.0076});
    FigureParamEditer d(nullptr, Record{{"figureparam", wide}, {"axesparm", Record{}}, {"artristparm", Record{}}});
    EXPECT_EQ(d.readfigsetting().at("figsize"), (List{500.0, 10.0076}));
}

TEST_F(Figure, ApplyToAllReachesTheEditorsOfTheKindAndNoOther)
{
    FigureParamEditer d(nullptr, w->figureoptions());
    AxesEdit *e0 = d.axesEditor("ax0");
    e0->axtitleEdit->setText("shared");
    // Unlike bt_apply, this button works between the pages of the dialog: it copies the settings
    // of ax0's editor into the editors of the other axes.
    e0->applyaxset->click();
    EXPECT_EQ(d.axesEditor("ax1")->axtitleEdit->text(), "shared");
    // Looks at the record as well as the widget, since the record is what OK and Apply hand on.
    EXPECT_EQ(d.readaxesconfig().at("ax1").toRecord().at("faceparm").toRecord().at("title"), Value("shared"));

    auto *line = static_cast<LineEditor *>(d.artistEditor("line0"));
    line->rows->linewidth->setValue(4);
    // The sender is line0 of ax0. Both other lines must follow, the one on the same axes and the
    // namesake on ax1, so the spread goes by kind and not by axes or name.
    line->applytoall();
    EXPECT_DOUBLE_EQ(static_cast<LineEditor *>(d.artistEditor("line1"))->rows->linewidth->value(), 4);
    EXPECT_DOUBLE_EQ(static_cast<LineEditor *>(d.artistEditor("ax1/line0"))->rows->linewidth->value(), 4);

    // A key the receiver holds and the sender does not send stays.
    Record parm = w->figureoptions();
    Record artists = parm.at("artristparm").toRecord();
    Record l1 = artists.at("line1").toRecord();
    Record p1 = l1.at("parm").toRecord();
    // Gives line1 a setting that the call below does not send. The incoming record is merged key
    // by key: linewidth becomes 2.0 and zorder stays 7. Replacing the record as a whole would lose
    // the zorder.
    p1.insert("zorder", 7);
    l1.insert("parm", p1);
    artists.insert("line1", l1);
    parm.insert("artristparm", artists);
    FigureParamEditer e(nullptr, parm);
    e.applyallartrist("line0", Record{{"linewidth", 2.0}});
    EXPECT_EQ(e.artistEditor("line1")->settingparm().at("zorder"), Value(7));
    EXPECT_EQ(e.artistEditor("line1")->settingparm().at("linewidth"), Value(2.0));
}

TEST_F(Figure, OkApplyCancelAndTheKeys)
{
    const Record parm = w->figureoptions();
    FigureParamEditer d(nullptr, parm);
    d.show();
    // The second argument of parmSignal tells the two buttons apart: false for Apply, which leaves
    // the dialog open, and true for OK, which closes it.
    QSignalSpy spy(&d, &FigureParamEditer::parmSignal);
    d.bt_apply->click();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FALSE(spy.at(0).at(1).toBool());
    EXPECT_TRUE(d.isVisible());
    // Escape and Return leave the dialog open and press nothing.
    QTest::keyClick(&d, Qt::Key_Escape);
    // A plain QDialog rejects on Escape and clicks its default button on Return or Enter. Here
    // that would throw edits away or apply them by accident, for instance when Return ends the
    // typing in a field.
    QTest::keyClick(&d, Qt::Key_Return);
    QTest::keyClick(&d, Qt::Key_Enter);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(spy.count(), 1);
    // Reading back changes nothing stored; the read-back is the stored dictionary with
    // each page's record in place.
    const Record once = d.readallparm(), twice = d.readallparm();
    EXPECT_EQ(once, twice);
    EXPECT_EQ(d.parm, parm);
    EXPECT_EQ(once.at("artristparm").toRecord().at("ax1/line0").toRecord().at("axname"), Value("ax1"));
    d.bt_ok->click();
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy.at(1).at(1).toBool());
    EXPECT_FALSE(d.isVisible());
    d.show();
    // After a finished OK there is nothing to take back, so Cancel only hides the dialog and the
    // signal count stays at 2.
    d.bt_cancel->click();
    EXPECT_EQ(spy.count(), 2);
    EXPECT_FALSE(d.isVisible());
}

TEST_F(Figure, WhatIsSetIsDrawnKeptInTheFileAndReadBackUnchanged)
{
    FigureParamEditer *d = open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Figure Options");
    AxesEdit *e0 = d->axesEditor("ax0");
    e0->axtitleEdit->setText("Runs");
    e0->xlabeledit->setText("Time/s");
    // Axis limits are typed as text, so this also covers turning "-1" and "4" into the numbers
    // that get_xlim is compared with.
    e0->xlimmin->setText("-1");
    e0->xlimmax->setText("4");
    e0->ymajorlocator->setCurrentText("MaxNLocator");
    e0->spinBox_ymaxlocator_nbins->setValue(4);
    e0->comboBox_legendloc->setCurrentIndex(3);
    e0->gridshow->setChecked(true);
    static_cast<LineEditor *>(d->artistEditor("line1"))->rows->linewidth->setValue(3.5);
    d->figwidth->setValue(20);
    d->bt_apply->click();
    EXPECT_EQ(ax0->get_title(), "Runs");
    EXPECT_EQ(ax0->get_xlabel(), "Time/s");
    EXPECT_EQ(ax0->get_xlim(), (std::pair<double, double>{-1, 4}));
    EXPECT_EQ(ax0->yaxis->get_major_locator()->class_name(), "MaxNLocator");
    EXPECT_DOUBLE_EQ(std::static_pointer_cast<VlmLine2d>(w->element("ax0", "line1"))->plotparm().at("linewidth").toDouble(), 3.5);
    EXPECT_EQ(ax1->get_title(), "");   // the other axes is left alone
    // Taken after Apply and before the window is saved; this is the reference for the reopened
    // figure.
    const Record edited = d->readallparm();
    d->bt_ok->click();
    EXPECT_FALSE(d->isVisible());

    // The figure file keeps it: the reopened window's options read back what was set.
    velmora::test::TempDir dir;
    // Declared after dir, so the reopened window is destroyed before the temporary directory it
    // was loaded from.
    WindowGuard b(roundTrip(*w, dir));
    EXPECT_EQ(b->setupio().axes("ax0")->get_title(), "Runs");
    b->actioncontainer.value("actionSetup")->trigger();
    auto *reopened = qobject_cast<FigureParamEditer *>(b->parmsetdialog.data());
    ASSERT_NE(reopened, nullptr);
    const Record back = reopened->readallparm();
    // Whole sub-records are compared, not just the edited keys, so a setting nobody touched must
    // survive the file as well.
    EXPECT_EQ(back.at("axesparm").toRecord().at("ax0").toRecord().at("faceparm"),
              edited.at("axesparm").toRecord().at("ax0").toRecord().at("faceparm"));
    EXPECT_EQ(back.at("axesparm").toRecord().at("ax0").toRecord().at("yaxisparm"),
              edited.at("axesparm").toRecord().at("ax0").toRecord().at("yaxisparm"));
    EXPECT_EQ(back.at("artristparm").toRecord().at("line1").toRecord().at("parm"),
              edited.at("artristparm").toRecord().at("line1").toRecord().at("parm"));
    EXPECT_EQ(back.at("figureparam").toRecord().at("figsize"), edited.at("figureparam").toRecord().at("figsize"));
    // A fixed number next to the comparison above: two records that had both lost the new width
    // would still be equal to each other.
    EXPECT_EQ(back.at("figureparam").toRecord().at("figsize").toList().at(0), Value(20.0));
    reopened->close();
}

TEST_F(Figure, CancelAfterApplyPutsTheFigureBackAndOpeningAgainShowsIt)
{
    FigureParamEditer *d = open();
    ASSERT_NE(d, nullptr);
    // Must be read before Apply, since it is what Cancel has to restore. The whole dictionary is
    // compared later, so a leftover in any part of it fails the test, not only one in the title or
    // the line width.
    const Record before = w->figureoptions();
    d->axesEditor("ax1")->axtitleEdit->setText("tried");
    static_cast<LineEditor *>(d->artistEditor("line0"))->rows->linewidth->setValue(6);
    d->bt_apply->click();
    EXPECT_EQ(ax1->get_title(), "tried");
    d->bt_cancel->click();
    EXPECT_EQ(ax1->get_title(), "");
    EXPECT_EQ(w->figureoptions(), before);
    // The same dialog comes back, showing the figure as it is.
    FigureParamEditer *again = open();
    // The window reuses its dialog instead of building a new one. Cancelled edits would therefore
    // still stand in the widgets if opening did not refill them from the figure, which the next
    // two checks look at.
    EXPECT_EQ(again, d);
    EXPECT_EQ(again->axesEditor("ax1")->axtitleEdit->text(), "");
    EXPECT_DOUBLE_EQ(static_cast<LineEditor *>(again->artistEditor("line0"))->rows->linewidth->value(),
                     before.at("artristparm").toRecord().at("line0").toRecord().at("parm").toRecord().at("linewidth").toDouble());
    again->close();
}

// Opened again, the dialog shows whether the figure lays itself out as the figure now
// does: the box of automatic layout follows a figure whose layout was switched off
// elsewhere (the canvas settings) and drops a tick that was cancelled, so an OK
// without an edit keeps the figure's own margins.
TEST_F(Figure, OpenedAgainTheAutomaticLayoutBoxShowsTheFigure)
{
    // Reads the layout state from two sides, the options dictionary and the figure's own flag, so
    // the two cannot drift apart unnoticed. The left margin stands for all margins.
    const auto margins = [this] {
        const Record f = w->figureoptions().at("figureparam").toRecord();
        return std::tuple{f.at("autolayout").truthy(), f.at("left").toDouble(), w->fig()->get_tight_layout()};
    };
    FigureParamEditer *d = open();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->checkBox->isChecked());   // a new figure lays itself out
    d->bt_cancel->click();

    struct Case {
        const char *how;
        std::function<void()> elsewhere;   // what the user did between two openings
    };
    // The order matters: the first case switches the layout off and sets the left margin to 0.3,
    // and the second starts from that state, which is why both expect {false, 0.3, false}.
    const Case cases[] = {
        {"the canvas settings switched the layout off",
         [this] {
             auto *canvas = w->opencanvassetter();
             canvas->setwidget->checkBox_2->setChecked(false);
             canvas->setwidget->sub_left->setValue(0.3);
             canvas->bt_ok->click();
         }},
        {"a tick of the box was cancelled",
         [this] {
             FigureParamEditer *again = open();
             again->checkBox->setChecked(true);
             again->bt_cancel->click();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        c.elsewhere();
        ASSERT_EQ(margins(), (std::tuple{false, 0.3, false}));
        FigureParamEditer *again = open();
        EXPECT_FALSE(again->checkBox->isChecked());
        // The actual risk lies here. A stale tick would go out with this OK, switch the automatic
        // layout on again and give up the 0.3.
        again->bt_ok->click();
        EXPECT_EQ(margins(), (std::tuple{false, 0.3, false}));
    }
}

// A record its editor cannot show (one kept from a figure file that the drawing refused)
// leaves that element out and is said; the other pages open and read back as ever.
TEST_F(Figure, AnElementWhoseRecordCannotBeShownIsLeftOutAndSaid)
{
    // Each spoil function damages the settings of line1 in its own way, and the text in said must
    // turn up in the message, so the user learns which key or value is at fault.
    const struct {
        const char *what;
        std::function<void(Record &)> spoil;
        const char *said;
    } cases[] = {
        {"a key missing", [](Record &p) { p.remove("linewidth"); }, "KeyError: 'linewidth'"},
        {"a width that is no number", [](Record &p) { p.insert("linewidth", "wide"); }, "'wide'"},
    };
    const Record good = w->figureoptions();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Record parm = good;
        Record artists = parm.at("artristparm").toRecord();
        Record line1 = artists.at("line1").toRecord();
        Record p = line1.at("parm").toRecord();
        c.spoil(p);
        line1.insert("parm", p);
        artists.insert("line1", line1);
        parm.insert("artristparm", artists);

        FigureParamEditer d(nullptr, parm);
        EXPECT_EQ(tree(d.treeWidget), (QStringList{"Figure|Canvas", "  ax0|axes", "    line0|Line2d", "  ax1|axes",
                                                   "    line0|Line2d"}));
        EXPECT_EQ(d.artistEditor("line1"), nullptr);
        EXPECT_EQ(d.tabWidget->count(), 1 + 2 + 2);
        // An element without a page still has its record handed on unchanged. If the read-back
        // dropped it, an OK meant for another page would lose the settings of line1.
        EXPECT_EQ(d.readallparm().at("artristparm").toRecord().at("line1"), Value(line1));   // back as it came
        d.show();
        auto *box = d.findChild<QMessageBox *>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->text().startsWith("The settings of line1 cannot be shown: ")) << box->text().toStdString();
        EXPECT_TRUE(box->text().contains(c.said)) << box->text().toStdString();
        box->close();

        // Rebuilt with the good record the element is back; spoiled again, its page goes
        // and the tree still switches the pages.
        d.rebuild(good);
        ASSERT_NE(d.artistEditor("line1"), nullptr);
        // This time the page exists already, so the failing record has to remove it, where the
        // constructor only had to skip it.
        d.rebuild(parm);
        EXPECT_EQ(d.artistEditor("line1"), nullptr);
        EXPECT_EQ(tree(d.treeWidget).size(), 5);
        box = nullptr;
        // The box closed earlier may still be a child of the dialog, and findChild could return
        // that one. Only a visible box belongs to the latest rebuild.
        for (auto *b : d.findChildren<QMessageBox *>())
            if (b->isVisible()) box = b;
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->text().contains("line1")) << box->text().toStdString();
        box->close();
        // With a page taken out of the middle, the pages behind it move up. The node of ax1 must
        // still lead to its own editor and not to whatever now sits at the old position.
        d.treeWidget->setCurrentItem(node(d.treeWidget, "ax1"));
        EXPECT_EQ(d.tabWidget->currentWidget(), d.axesEditor("ax1"));
        d.close();
    }
}

TEST_F(Figure, ADictionaryTheFigureRefusesChangesNothingAndIsSaid)
{
    FigureParamEditer *d = open();
    ASSERT_NE(d, nullptr);
    const Record before = w->figureoptions();
    QSignalSpy spy(d, &FigureParamEditer::parmSignal);
    // The title of ax0 passes, the log axis of ax1 with a negative limit does not.
    d->axesEditor("ax0")->axtitleEdit->setText("never");
    AxesEdit *e1 = d->axesEditor("ax1");
    // Neither edit is refused for its own sake: -1 is a fine limit on a linear axis, and the
    // logarithmic locator is fine with positive limits. Only the two together cannot be drawn.
    e1->xmajorlocator->setCurrentText("LogLocator");
    e1->xlimmin->setText("-1");
    d->bt_ok->click();
    // The signal is not sent for a refused dictionary, so whoever listens to it never gets
    // settings that the figure did not take.
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(d->isVisible());
    auto *box = d->findChild<QMessageBox *>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains("xlim")) << box->text().toStdString();
    box->close();
    // The title of ax0 is valid and belongs to the first axes, so applying part by part would have
    // left it behind. A refusal has to be all or nothing, including the scale of ax1 that goes
    // with the locator.
    EXPECT_EQ(ax0->get_title(), "");
    EXPECT_EQ(ax1->get_xscale(), "linear");
    EXPECT_EQ(w->figureoptions(), before);
    d->close();
}

// What no axis can take is said in words that name the axes, where the figure's refusal
// named a record path: fixed ticks chosen for automatic ticks, a major tick count of 0,
// a symmetrical-log linear range of 0, a percent of 0. OK and Apply then change nothing
// and the dialog keeps its edits.
TEST_F(Figure, AxesPartsNoAxisCanTakeAreRefusedInWords)
{
    struct Case {
        const char *what;
        std::function<void(AxesEdit *)> edit;
        bool ok;
        const char *starts;
    };
    // The ok flag picks the button, so that both OK and Apply are seen to refuse. The symlog case
    // sets only the locator: the linear range its box holds at that point is already 0, which is
    // what gets refused.
    const std::vector<Case> cases{
        {"fixed ticks", [](AxesEdit *e) { e->xmajorlocator->setCurrentText("FixedLocator"); }, true,
         "ax1: The x axis has automatic ticks"},
        {"zero intervals", [](AxesEdit *e) {
             e->ymajorlocator->setCurrentText("MaxNLocator");
             e->spinBox_ymaxlocator_nbins->setValue(0);
         }, false, "ax1: The y axis's major ticks need a count of at least 1"},
        {"zero log ticks", [](AxesEdit *e) {
             e->ymajorlocator->setCurrentText("LogLocator");
             e->spinbox_yloglocator_numticks->setValue(0);
         }, true, "ax1: The y axis's major ticks need a count of at least 1"},
        {"symlog range of 0", [](AxesEdit *e) { e->xmajorlocator->setCurrentText("SymmetricalLogLocator"); }, false,
         "ax1: The x axis's \"SymmetricalLogLocator\" needs a linear range around 0 (linthresh) larger than 0"},
        {"percent of 0", [](AxesEdit *e) {
             e->ytformatter->setCurrentText("PercentFormatter");
             e->ytlxmax->setValue(0);
         }, true, "ax1: The y axis's \"PercentFormatter\" needs a value other than 0 to stand for 100 %."}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every round gets the same dialog object, which is why the Cancel at the end of the loop
        // matters: it discards the refused edits before the next case makes its own.
        FigureParamEditer *d = open();
        ASSERT_NE(d, nullptr);
        const Record before = w->figureoptions();
        QSignalSpy spy(d, &FigureParamEditer::parmSignal);
        // A valid edit on another axes. It must reach neither the figure nor be wiped from the
        // dialog by the refusal of ax1.
        d->axesEditor("ax0")->axtitleEdit->setText("never");
        c.edit(d->axesEditor("ax1"));
        (c.ok ? d->bt_ok : d->bt_apply)->click();
        EXPECT_EQ(spy.count(), 0);
        EXPECT_TRUE(d->isVisible());
        QMessageBox *box = nullptr;
        for (auto *b : d->findChildren<QMessageBox *>())
            if (b->isVisible()) box = b;
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->text().startsWith(c.starts)) << box->text().toStdString();
        // Keeps the text of a raw exception, such as "ValueError: ...", from passing as the
        // message in words.
        EXPECT_FALSE(box->text().contains("Error")) << box->text().toStdString();
        box->close();
        // The edits stay in place after the refusal, so the user can correct the one bad value and
        // press the button again.
        EXPECT_EQ(d->axesEditor("ax0")->axtitleEdit->text(), "never");
        EXPECT_EQ(ax0->get_title(), "");
        EXPECT_EQ(w->figureoptions(), before);
        d->bt_cancel->click();
    }
}

TEST_F(Figure, TheSingleAxesDialogAppliesToAllAxes)
{
    w->expandall();
    QTreeWidgetItem *item = w->mapobjtoitem("ax1");
    ASSERT_TRUE(item);
    w->figtree->setCurrentItem(item);
    // Stands in for a double click on the tree. The signal is sent by hand, so the test needs
    // neither a shown window nor a mouse position.
    emit w->figtree->itemDoubleClicked(item, 0);
    ASSERT_TRUE(w->axediter);
    w->axediter->setwidget->axtitleEdit->setText("all");
    // In this dialog the button acts on the figure at once: both titles change without a click on
    // bt_apply. In the options dialog the same button only fills the other editors.
    w->axediter->setwidget->applyaxset->click();
    EXPECT_EQ(ax0->get_title(), "all");
    EXPECT_EQ(ax1->get_title(), "all");
    w->axediter->close();
}

TEST_F(Figure, OpenDialogsFollowASwitchOfTheLanguageAndKeepWhatWasEdited)
{
    using figureeditwidget::ArtistParmSetter;
    using figureeditwidget::ColorLayout;
    FigureParamEditer *options = open();
    ASSERT_TRUE(options);
    auto *page = qobject_cast<LineEditor *>(options->artistEditor("line1"));
    ASSERT_TRUE(page);
    page->rows->linelabeledit->setText("typed");
    // Index 1 is the dashed style, read back as "--" further down. The position is what must
    // survive the language switch, because the texts of the list are replaced.
    page->rows->comboBox_linestyle->setCurrentIndex(1);

    w->expandall();
    // A failed ASSERT inside a lambda leaves only the lambda, not the test. That is why the code
    // after each call checks again that the dialog is really there.
    const auto doubleClick = [&](QTreeWidgetItem *item) {
        ASSERT_TRUE(item);
        w->figtree->setCurrentItem(item);
        emit w->figtree->itemDoubleClicked(item, 0);
    };
    doubleClick(w->mapobjtoitem("ax1"));
    ASSERT_TRUE(w->axediter);
    AxesEdit *axes = w->axediter->setwidget;
    axes->axtitleEdit->setText("mine");
    doubleClick(w->mapobjtoitem("ax0", "line1"));
    auto *element = w->findChild<ArtistParmSetter *>();
    ASSERT_TRUE(element);
    auto *editor = qobject_cast<LineEditor *>(element->setwidget);
    ASSERT_TRUE(editor);
    // Like the typed title and label, this edit is never applied. It exists only in the widget, so
    // a retranslation that refilled the editor from the figure would lose it.
    editor->rows->linewidth->setValue(7);
    figureeditwidget::CanvasParmSetter *canvas = w->opencanvassetter();
    ASSERT_TRUE(canvas);

    // One visible text and where its translation is found. The text is fetched by a function
    // because it is read anew after each switch; arg fills the %1 of a source that has one, as in
    // "line1 Parameter Setting".
    struct Text {
        const char *what;
        std::function<QString()> shown;
        const char *context, *source, *arg;
    };
    const std::vector<Text> texts{
        {"options title", [&] { return options->windowTitle(); }, "paramedit", "Figure Options", nullptr},
        {"options tree root", [&] { return options->treeWidget->topLevelItem(0)->text(0); }, "paramedit", "Figure", nullptr},
        {"options OK", [&] { return options->bt_ok->text(); }, "paramedit", "OK", nullptr},
        {"element page caption", [&] { return page->label_3->text(); }, "LineEditorForm", "linewidth", nullptr},
        {"element page list item", [&] { return page->rows->comboBox_linestyle->itemText(0); }, "LineOptions", "Solid", nullptr},
        {"axes dialog title", [&] { return w->axediter->windowTitle(); }, "ArtistFoundationForm", "Form", nullptr},
        {"axes dialog Apply", [&] { return w->axediter->bt_apply->text(); }, "ArtistFoundationForm", "Apply", nullptr},
        {"axes tick side", [&] { return axes->ytickpos->itemText(0); }, "AxesEditorForm", "left", nullptr},
        {"element dialog title", [&] { return element->windowTitle(); }, "VlmLine2d", "%1 Parameter Setting", "line1"},
        {"colour button", [&] { return editor->rows->linecolor->button->toolTip(); }, "ColorLayout", "Choose a colour", nullptr},
        {"canvas dialog OK", [&] { return canvas->bt_ok->text(); }, "ArtistFoundationForm", "OK", nullptr},
        {"canvas size mode", [&] { return canvas->setwidget->label->text(); }, "FigureParamForm", "SizeModel", nullptr},
    };
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QStringLiteral(":/lang/zh-CN.qm")));
    // A null translator stands for the source language, where the source string itself is
    // expected.
    const auto expectLanguage = [&](const QTranslator *tr) {
        for (const Text &t : texts) {
            QString want = tr ? tr->translate(t.context, t.source) : QString::fromUtf8(t.source);
            // QTranslator returns an empty string for an entry it does not have. Stopping here
            // reports a missing translation as such instead of as a wrong widget text.
            ASSERT_FALSE(want.isEmpty()) << t.what;
            if (t.arg) want = want.arg(QString::fromLatin1(t.arg));
            EXPECT_EQ(t.shown(), want) << t.what;
        }
        // The page caption follows the root, the edits stay.
        EXPECT_EQ(options->label_4->text(), texts[1].shown() + "_" + QCoreApplication::translate("paramedit", "Canvas"));
        EXPECT_EQ(page->rows->linelabeledit->text(), "typed");
        EXPECT_EQ(page->rows->comboBox_linestyle->currentIndex(), 1);
        EXPECT_EQ(axes->axtitleEdit->text(), "mine");
        // Retranslating must replace the entries of the list. Adding them a second time would give
        // 4 instead of 2.
        EXPECT_EQ(axes->ytickpos->count(), 2);
        EXPECT_DOUBLE_EQ(editor->rows->linewidth->value(), 7);
    };
    // Widgets learn of a switch through LanguageChange events, so nothing is compared before these
    // are handled. The second pass takes up what handling the first ones may have posted.
    const auto settle = [] {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    QCoreApplication::installTranslator(&chinese);
    settle();
    expectLanguage(&chinese);
    EXPECT_EQ(page->readsetting().at("linestyle"), Value("--"));   // read by position, in Chinese too
    QCoreApplication::removeTranslator(&chinese);
    settle();
    // The way back is checked as well: a widget that was translated once must return to its source
    // text and still hold the edits.
    expectLanguage(nullptr);
    w->axediter->close();
    element->close();
    canvas->close();
}

} // namespace velmora::vlmfig::test
