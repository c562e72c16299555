// The distribution, violin and pair figures from a table selection through the real
// windows: a CSV file imported and opened, the plot action triggered and its settings
// dialog answered, the project saved and reopened with the figures drawn again without
// a dialog.
#include "../app/apptest.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/statdispconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/statpairconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/statviolinconfig.h"
#include "velmora/apps/visualization/snsfig/ploter/statdischart.h"
#include "velmora/apps/visualization/snsfig/ploter/statpairchart.h"
#include "velmora/apps/visualization/snsfig/ploter/statviolinchart.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace velmora {
namespace {

using test::Window;

// The events table imported and opened in its window.
VlmTablePanel *openEvents(Window &w, test::TempDir &dir)
{
    QString csv = QStringLiteral("current,dwell,pore\n");
    // Fixed formulas instead of random numbers keep the run repeatable. Current swings between -50
    // and -30, dwell steps through seven values from 0.5 to 1.7, and pore is "b" on even rows and
    // "a" on odd ones, twenty rows each. Row 0 reads -40, 0.5, b.
    for (int i = 0; i < 40; ++i)
        csv += QStringLiteral("%1,%2,%3\n").arg(-40 - 10 * std::sin(i * 0.3)).arg(0.5 + (i % 7) * 0.2).arg(i % 2 ? "a" : "b");
    test::selectTree(*w, QStringLiteral("Folder1"), QStringLiteral("Table"));
    w->importResult(test::writeFile(dir, QStringLiteral("events.csv"), csv.toUtf8()));
    const QStringList tables = test::items(*w, QStringLiteral("Folder1"), QStringLiteral("Table"));
    // The folder is expected to hold the imported table and nothing else, because tables[0] is
    // taken as the import. Any other count gives null, which the callers check for.
    if (tables.size() != 1) return nullptr;
    const ItemPath path{QStringLiteral("Folder1"), QStringLiteral("Table"), tables[0], std::nullopt};
    w->openItemWindow(path);
    w->window()->show();
    (void)QTest::qWaitForWindowExposed(w->window());
    // The cast is also null when the window at this path is of another type, so callers have one
    // null check for both ways of failing.
    return dynamic_cast<VlmTablePanel *>(w->windows().window(path));
}

// Picks the open document windows whose dynamic type is W or derives from it. The list is built
// afresh on each call, so call it again after an action that opens or closes windows. The pointers
// are borrowed from the window list.
template <class W>
std::vector<W *> windowsOf(Velmora &w)
{
    std::vector<W *> out;
    for (DocumentWindow *doc : w.windows().windows())
        if (auto *d = dynamic_cast<W *>(doc)) out.push_back(d);
    return out;
}

TEST(StatFigureRoad, DistributionFigureFromATableSavedAndReopened)
{
    test::TempDir dir;
    Window w;
    VlmTablePanel *table = openEvents(w, dir);
    ASSERT_NE(table, nullptr);

    // Cancelling the dialog leaves no window and no figure item.
    QTimer::singleShot(0, [] {
        // Queued before the action is triggered, because a modal dialog runs its own event loop
        // and holds up the code after trigger(). The timer fires inside that loop and finds the
        // dialog as the active modal widget. With no dialog of this type the cast is null and
        // nothing is answered.
        if (auto *d = qobject_cast<figureeditwidget::SNSDISEditer *>(QApplication::activeModalWidget())) d->reject();
    });
    w->actionContainer.value(QStringLiteral("actionsnsdisp"))->trigger();
    test::settle();
    EXPECT_TRUE(windowsOf<snsfig::Displot>(*w).empty());
    EXPECT_TRUE(test::items(*w, QStringLiteral("Folder1"), QStringLiteral("Figure")).isEmpty());

    // The second run has to start from the table again, so its subwindow is made the active one
    // first.
    w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(table));
    QTimer::singleShot(0, [] {
        if (auto *d = qobject_cast<figureeditwidget::SNSDISEditer *>(QApplication::activeModalWidget())) {
            // The pore column holds two values, so it can split the rows into two groups.
            d->combox_hue->setCurrentText(QStringLiteral("pore"));
            d->checkBox_rugshow->setChecked(true);
            d->buttonBox->button(QDialogButtonBox::Ok)->click();
        }
    });
    w.dialogs->clear();
    w->actionContainer.value(QStringLiteral("actionsnsdisp"))->trigger();
    test::settle();
    // The streamed text is evaluated only when the assertion fails, which means there is at least
    // one box, so index 0 is valid there.
    ASSERT_TRUE(w.dialogs->boxes().empty()) << w.dialogs->boxes()[0].text.toStdString();
    ASSERT_EQ(windowsOf<snsfig::Displot>(*w).size(), 1u);
    snsfig::Displot *fig = windowsOf<snsfig::Displot>(*w)[0];
    EXPECT_TRUE(fig->windowTitle().startsWith("displot")) << fig->windowTitle().toStdString();
    EXPECT_TRUE(fig->isVisible());
    const Value options = fig->drawparm;
    // The test leaves x alone in the dialog, so "current", the first column of the CSV, is the
    // dialog's own choice. The hue is the one picked above.
    EXPECT_EQ(options.toRecord().at("x").asString(), "current");
    EXPECT_EQ(options.toRecord().at("hue").asString(), "pore");
    // One item in all: the cancelled run added none and the accepted run added one.
    EXPECT_EQ(test::items(*w, QStringLiteral("Folder1"), QStringLiteral("Figure")).size(), 1);

    const QString project = dir.file(QStringLiteral("dist.vlm"));
    w.dialogs->files.push_back(project);
    w.dialogs->clear();
    ASSERT_TRUE(w->saveproject());
    // No dialog opens while the project is read.
    const snsfig::Displot::Ask saved = snsfig::Displot::askOptions();
    // The replaced hook counts its calls and returns an empty optional. A load that did ask would
    // therefore show up in the count instead of stopping the test at a modal dialog nobody
    // answers.
    int asked = 0;
    snsfig::Displot::askOptions() = [&asked](QWidget *, const Record &) {
        ++asked;
        return std::optional<Record>();
    };
    Window again;
    again->loadproject(project);
    // Put back before the first ASSERT below, since a failing ASSERT leaves the function at once.
    // The hook would then outlive the local counter that its lambda holds by reference.
    snsfig::Displot::askOptions() = saved;
    EXPECT_TRUE(again.dialogs->boxes().empty()) << again.dialogs->boxes()[0].text.toStdString();
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(windowsOf<snsfig::Displot>(*again).size(), 1u);
    EXPECT_EQ(windowsOf<snsfig::Displot>(*again)[0]->drawparm, options);
    // The first window is still open, so fig can be compared with the reopened figure directly.
    EXPECT_EQ(windowsOf<snsfig::Displot>(*again)[0]->axs.size(), fig->axs.size());
}

// Curve fitting asked for over a statistical figure, which offers no data for fitting,
// opens nothing and says so in the log, as over a figure without fittable elements.
TEST(StatFigureRoad, CurveFittingOverAStatisticalFigureOpensNothingAndSaysSo)
{
    test::TempDir dir;
    Window w;
    ASSERT_NE(openEvents(w, dir), nullptr);
    QTimer::singleShot(0, [] {
        if (auto *d = qobject_cast<figureeditwidget::SNSDISEditer *>(QApplication::activeModalWidget()))
            d->buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    w->actionContainer.value(QStringLiteral("actionsnsdisp"))->trigger();
    test::settle();
    ASSERT_EQ(windowsOf<snsfig::Displot>(*w).size(), 1u);
    // The new figure is made the active subwindow, so that curve fitting is asked for over it and
    // not over the table.
    w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(windowsOf<snsfig::Displot>(*w)[0]));
    // Capturing starts after the figure is drawn, just ahead of the action whose message is looked
    // for.
    test::LogCapture log;
    w->actionContainer.value(QStringLiteral("actioncurvefit"))->trigger();
    test::settle();
    EXPECT_TRUE(w->fitobj.isNull());
    EXPECT_TRUE(log.contains(QStringLiteral("Not curve fit supported Figure"))) << log.lines().join(u'\n').toStdString();
}

TEST(StatFigureRoad, ViolinAndPairFiguresFromATableSavedAndReopened)
{
    test::TempDir dir;
    Window w;
    VlmTablePanel *table = openEvents(w, dir);
    ASSERT_NE(table, nullptr);
    QTimer::singleShot(0, [] {
        if (auto *d = qobject_cast<figureeditwidget::StatViolinEditor *>(QApplication::activeModalWidget())) {
            // Pore goes on the x axis and hue is switched off, so the two pore values alone decide
            // how many violins there are.
            d->combox_xdata->setCurrentText(QStringLiteral("pore"));
            d->combox_hue->setCurrentText(QStringLiteral("None"));
            d->buttonBox->button(QDialogButtonBox::Ok)->click();
        }
    });
    w.dialogs->clear();
    w->actionContainer.value(QStringLiteral("actionsnsviolin"))->trigger();
    test::settle();
    ASSERT_TRUE(w.dialogs->boxes().empty()) << w.dialogs->boxes()[0].text.toStdString();
    ASSERT_EQ(windowsOf<snsfig::StatViolinChart>(*w).size(), 1u);
    snsfig::StatViolinChart *violin = windowsOf<snsfig::StatViolinChart>(*w)[0];
    EXPECT_TRUE(violin->windowTitle().startsWith("violinchart")) << violin->windowTitle().toStdString();
    // One body for pore "a" and one for pore "b".
    EXPECT_EQ(violin->violins.bodies.size(), 2u);

    w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(table));
    QTimer::singleShot(0, [] {
        if (auto *d = qobject_cast<figureeditwidget::StatPairEditor *>(QApplication::activeModalWidget())) {
            // Index 2 is pore, counting the CSV columns current, dwell, pore from zero. The last
            // box is cleared first, and the hue read back from drawparm below must be "pore".
            d->combox_hue->box_list.back()->setChecked(false);
            d->combox_hue->box_list[2]->setChecked(true);
            d->buttonBox->button(QDialogButtonBox::Ok)->click();
        }
    });
    w->actionContainer.value(QStringLiteral("actionsnspair"))->trigger();
    test::settle();
    // The recorder was last cleared before the violin plot, so this covers both plots.
    ASSERT_TRUE(w.dialogs->boxes().empty()) << w.dialogs->boxes()[0].text.toStdString();
    ASSERT_EQ(windowsOf<snsfig::Pairplot>(*w).size(), 1u);
    snsfig::Pairplot *pair = windowsOf<snsfig::Pairplot>(*w)[0];
    EXPECT_TRUE(pair->windowTitle().startsWith("pairplot")) << pair->windowTitle().toStdString();
    EXPECT_EQ(pair->drawparm.toRecord().at("hue").asString(), "pore");
    // The violin and the pair figure are stored side by side in the same folder.
    EXPECT_EQ(test::items(*w, QStringLiteral("Folder1"), QStringLiteral("Figure")).size(), 2);

    const QString project = dir.file(QStringLiteral("stats.vlm"));
    w.dialogs->files.push_back(project);
    w.dialogs->clear();
    ASSERT_TRUE(w->saveproject());
    // No dialog opens while the project is read.
    const snsfig::StatViolinChart::Ask violinAsk = snsfig::StatViolinChart::askOptions();
    const snsfig::SheetGridChart::Ask pairAsk = snsfig::SheetGridChart::askOptions();
    // The two hooks take different arguments, a List and a Record, so each needs its own lambda.
    // Both add to this one counter, and a zero at the end speaks for both.
    int asked = 0;
    snsfig::StatViolinChart::askOptions() = [&asked](QWidget *, const List &) {
        ++asked;
        return std::optional<Record>();
    };
    snsfig::SheetGridChart::askOptions() = [&asked](QWidget *, const Record &) {
        ++asked;
        return std::optional<Record>();
    };
    Window again;
    again->loadproject(project);
    // Both hooks are restored ahead of the assertions, as the lambdas refer to the local counter.
    snsfig::StatViolinChart::askOptions() = violinAsk;
    snsfig::SheetGridChart::askOptions() = pairAsk;
    EXPECT_TRUE(again.dialogs->boxes().empty()) << again.dialogs->boxes()[0].text.toStdString();
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(windowsOf<snsfig::StatViolinChart>(*again).size(), 1u);
    EXPECT_EQ(windowsOf<snsfig::StatViolinChart>(*again)[0]->drawparm, violin->drawparm);
    ASSERT_EQ(windowsOf<snsfig::Pairplot>(*again).size(), 1u);
    EXPECT_EQ(windowsOf<snsfig::Pairplot>(*again)[0]->drawparm, pair->drawparm);
    EXPECT_EQ(windowsOf<snsfig::Pairplot>(*again)[0]->fg.axes.size(), pair->fg.axes.size());
}

} // namespace
} // namespace velmora
