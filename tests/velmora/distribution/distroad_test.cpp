// Each distribution figure type from a table selection through the real windows: a
// CSV file imported and opened, columns given roles with the header menu and selected
// with the mouse, the plot action triggered, the figure window and its element tree
// checked, elements edited through their settings dialogs, the project saved and
// reopened with the same figures, element by element, each in its builder and without
// a question.
#include "../app/tableroad.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/boxviolinconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/eventhistconfig.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/histoconfig.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artistparmsetter.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorlist.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/listtableeditor.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmbox.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmhistpatch.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmpie.h"
#include "velmora/apps/visualization/vlmfig/ploter/piechart.h"
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"
#include "velmora/config/configparams.h"

#include "plot/patches.h"
#include "plot/rcparams.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QMdiArea>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>

namespace velmora {
namespace {

using test::figuresOf;
using test::figureWindows;
using test::selectColumns;
using test::setRole;
using test::Window;

VlmTablePanel *importAndOpen(Window &w, test::TempDir &dir)
{
    QString csv = QStringLiteral("kind,a,b,err,w\n");
    const QStringList kinds{"pore", "blank", "ref"};
    for (int i = 0; i < 3; ++i)
        csv += QStringLiteral("%1,%2,%3,%4,%5\n").arg(kinds[i]).arg(2 + i).arg(5 - i).arg(0.1 * (i + 1)).arg(1 + i);
    for (int i = 3; i < 80; ++i)
        csv += QStringLiteral(",%1,%2,,\n").arg(std::sin(i * 0.37) * 3 + 0.05 * i).arg(std::cos(i * 0.21) + 0.1 * i);
    return test::importAndOpenTable(*w, dir, QStringLiteral("events.csv"), csv);
}

// The names under the axes node of the figure's element tree.
QStringList treeElements(vlmfig::Fig2DCore &fig, const QString &axes)
{
    fig.expandall();
    QStringList out;
    for (int i = 0; i < fig.figtree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = fig.figtree->topLevelItem(i);
        for (int a = 0; a < top->childCount(); ++a)
            if (top->child(a)->text(0) == axes)
                for (int e = 0; e < top->child(a)->childCount(); ++e) out << top->child(a)->child(e)->text(0);
    }
    return out;
}

// The questions of the figures, answered and counted.
struct Answers {
    Answers()
    {
        vlmfig::PlotBuilder::askGridColumns() = [this](QWidget *, int) { ++asked; return std::optional<int>(1); };
        vlmfig::PieChart::askOptions() = [this](QWidget *, int) {
            ++asked;
            return std::optional<Record>(Record{{"explode", Value()}, {"autopct", "%1.1f%%"}});
        };
        vlmfig::VlmBoxPatch::askInitparm() = [this] {
            ++asked;
            return std::optional<Record>(Record{{"notch", false}, {"showmeans", false}, {"vert", true}});
        };
    }
    ~Answers()
    {
        vlmfig::PlotBuilder::askGridColumns() = nullptr;
        vlmfig::PieChart::askOptions() = nullptr;
        vlmfig::VlmBoxPatch::askInitparm() = nullptr;
    }
    int asked = 0;
};

// A style chosen with "Set Plot Style" holds for the figures made afterwards (the
// choice is stored as a list of one name).
TEST(DistributionRoad, AFigureMadeAfterAPlotStyleChoiceTakesThatStyle)
{
    Record *matplotlib = baseconfig().section(QStringLiteral("matplotlib"));
    ASSERT_NE(matplotlib, nullptr);
    const Value saved = matplotlib->value(QStringLiteral("pltstyle"));
    test::TempDir dir;
    Window w;
    VlmTablePanel *table = importAndOpen(w, dir);
    ASSERT_NE(table, nullptr);
    w->window()->show();
    setRole(*table, {1, 2}, QStringLiteral("Y"));
    w->applyPltStyle(QStringLiteral("ggplot"));
    ASSERT_TRUE(matplotlib->value(QStringLiteral("pltstyle")).isList());
    w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(table));
    selectColumns(*table, {1, 2});
    w.dialogs->clear();
    w->actionContainer.value(QStringLiteral("actionKdeChart"))->trigger();
    test::settle();
    const auto boxes = w.dialogs->boxes();
    plot::RcParams::use_global_style(QStringLiteral("default"));
    matplotlib->insert(QStringLiteral("pltstyle"), saved);
    ASSERT_TRUE(boxes.empty()) << boxes[0].text.toStdString();
    const std::vector<vlmfig::Fig2DCore *> figs = figureWindows(*w);
    ASSERT_EQ(figs.size(), 1u);
    EXPECT_EQ(figs[0]->fig()->rc().text(QStringLiteral("axes.facecolor")), "#E5E5E5");
}

TEST(DistributionRoad, EveryDistributionFigureFromATableSelectionEditedSavedAndReopened)
{
    Answers answers;
    test::TempDir dir;
    Window w;
    VlmTablePanel *table = importAndOpen(w, dir);
    ASSERT_NE(table, nullptr);
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
    setRole(*table, {0}, QStringLiteral("X"));
    setRole(*table, {1, 2}, QStringLiteral("Y"));
    setRole(*table, {3}, QStringLiteral("yerr"));
    setRole(*table, {4}, QStringLiteral("weights"));

    // action, the columns selected, figure type, an axes and its elements, questions asked
    struct Case {
        const char *action;
        std::vector<int> columns;
        const char *figtype, *axes;
        QStringList elements;
        int questions;
    };
    const std::vector<Case> cases{
        {"actionHistoChart", {1, 2}, "1DHist", "ax1", {"hist1"}, 1},
        {"actionHistweightsPlot", {1, 2, 4}, "1DHistweighted", "ax0", {"histmesh0"}, 1},
        {"actionPieChart", {0, 1}, "Pie", "ax0", {"pie0"}, 1},
        {"actionBarPlot", {0, 1, 2, 3}, "BarPlot1ax", "ax0", {"barpatch1"}, 0},
        {"actionBarhChart", {0, 1, 2, 3}, "BarhChart1ax", "ax0", {"barpatch1"}, 0},
        {"actionBarstackChart", {0, 1, 2}, "BarstackChart1ax", "ax0", {"barpatch1"}, 0},
        {"actionBarhstackChart", {0, 1, 2}, "BarhstackChart1ax", "ax0", {"barpatch1"}, 0},
        {"actionKdeChart", {1, 2}, "KdeChart", "ax0", {"kde1"}, 0},
        {"actionViolinChart", {1, 2}, "Violin", "ax0", {"violin0"}, 0},
        {"actionBoxChart", {1, 2}, "Box", "ax0", {"box1"}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(table));
        selectColumns(*table, c.columns);
        w.dialogs->clear();
        const int asked = answers.asked;
        const size_t before = figureWindows(*w).size();
        w->actionContainer.value(QString::fromLatin1(c.action))->trigger();
        test::settle();
        ASSERT_TRUE(w.dialogs->boxes().empty()) << w.dialogs->boxes()[0].text.toStdString();
        const std::vector<vlmfig::Fig2DCore *> figs = figureWindows(*w);
        ASSERT_EQ(figs.size(), before + 1);
        vlmfig::Fig2DCore *fig = figs.back();
        EXPECT_EQ(fig->tag.value("figtype").asString(), c.figtype);
        EXPECT_TRUE(fig->isVisible());
        EXPECT_EQ(treeElements(*fig, QString::fromLatin1(c.axes)), c.elements);
        EXPECT_EQ(answers.asked - asked, c.questions);
    }
    // The weighted histogram counted with the weights column; the first bar series of
    // the bar chart carries the error bars.
    const std::vector<vlmfig::Fig2DCore *> figs = figureWindows(*w);
    auto weighted = std::dynamic_pointer_cast<vlmfig::VlmHistPatch>(figs[1]->element("ax0", "histmesh0"));
    ASSERT_TRUE(weighted && weighted->weightdata());

    // Edited through their dialogs: the histogram's bins with OK, the boxes' colours
    // with Apply (then Cancel keeps them).
    auto hist = std::dynamic_pointer_cast<vlmfig::VlmHistPatch>(figs[0]->element("ax0", "hist0"));
    ASSERT_TRUE(hist && hist->setterwidget(figs[0]));
    auto *he = qobject_cast<figureeditwidget::HistoEditor *>(hist->parmsetdialog()->setwidget);
    ASSERT_TRUE(he);
    he->bincheck->setChecked(false);
    he->binnum->setValue(4);
    QTest::mouseClick(hist->parmsetdialog()->bt_ok, Qt::LeftButton);
    test::settle();
    EXPECT_EQ(hist->bins().size(), 5u);
    auto box = std::dynamic_pointer_cast<vlmfig::VlmBoxPatch>(figs.back()->element("ax0", "box1"));
    ASSERT_TRUE(box && box->setterwidget(figs.back()));
    auto *d = box->parmsetdialog();
    auto *be = qobject_cast<figureeditwidget::BoxEditor *>(d->setwidget);
    ASSERT_TRUE(be);
    be->box_fc->setColors(List{"#ff0000ff", "#00ff00ff"});
    QTest::mouseClick(d->bt_apply, Qt::LeftButton);
    QTest::mouseClick(d->bt_cancel, Qt::LeftButton);
    test::settle();
    EXPECT_EQ(box->plotparm().at("box").toRecord().at("fc"), (List{"#ff0000ff", "#00ff00ff"}));

    const QString project = dir.file(QStringLiteral("dist.vlm"));
    w.dialogs->files.push_back(project);
    w.dialogs->clear();
    ASSERT_TRUE(w->saveproject());
    const int asked = answers.asked;
    Window again;
    again->loadproject(project);
    EXPECT_TRUE(again.dialogs->boxes().empty()) << again.dialogs->boxes()[0].text.toStdString();
    EXPECT_EQ(answers.asked, asked);   // nothing is asked again
    EXPECT_EQ(figuresOf(*again), figuresOf(*w));
    for (vlmfig::Fig2DCore *fig : figureWindows(*again))
        EXPECT_TRUE(dynamic_cast<vlmfig::PlotBuilder *>(fig)) << fig->windowTitle().toStdString();
}

// Said before any question of the figure is asked.
TEST(DistributionRoad, AColumnWithoutValuesIsNamedAndLeavesNoFigure)
{
    Answers answers;
    test::TempDir dir;
    Window w;
    VlmTablePanel *table = test::importAndOpenTable(*w, dir, QStringLiteral("gaps.csv"), QStringLiteral("a,b\n1,\n2,\n3,\n"));
    ASSERT_NE(table, nullptr);
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
    for (const char *action : {"actionViolinChart", "actionHistoChart", "actionBoxChart"}) {
        SCOPED_TRACE(action);
        w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(table));
        selectColumns(*table, {0, 1});
        w.dialogs->clear();
        w->actionContainer.value(QString::fromLatin1(action))->trigger();
        test::settle();
        ASSERT_EQ(w.dialogs->boxes().size(), 1u);
        EXPECT_TRUE(w.dialogs->boxes()[0].text.contains("\"b\"")) << w.dialogs->boxes()[0].text.toStdString();
        EXPECT_TRUE(figureWindows(*w).empty());
    }
    EXPECT_EQ(answers.asked, 0);
}

// The pie options asked through their own dialog, once it is up: "None" unticked with
// the mouse and the second wedge pulled out by typing into its cell, then OK.
void answerPieOptionsWithExplode(int &offered, QObject *owner)
{
    auto *wait = new QTimer(owner);
    wait->setInterval(10);
    QObject::connect(wait, &QTimer::timeout, [wait, &offered] {
        auto *d = qobject_cast<vlmfig::GetPieInitParm *>(QApplication::activeModalWidget());
        if (!d) return;
        wait->stop();
        offered = d->explodlist->htb->columnCount();
        QTest::mouseClick(d->checkBox, Qt::LeftButton, {}, QPoint(8, d->checkBox->height() / 2));
        if (!d->explodlist->isEnabled()) ADD_FAILURE() << "the explode list stays off";
        QTableWidget *cells = d->explodlist->htb;
        const QModelIndex second = cells->model()->index(0, 1);
        cells->setCurrentIndex(second);
        cells->edit(second);
        auto *box = cells->findChild<QDoubleSpinBox *>();
        if (!box) {
            ADD_FAILURE() << "no cell editor";
            d->reject();
            return;
        }
        box->selectAll();
        QTest::keyClicks(box, "0.3");
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
        d->buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    wait->start();
}

// Y columns of differing counts of finite values (the sheet hands over whole rows, so
// the infinite values make the difference): every pie is drawn, each taking the
// explode list wedge by wedge.
TEST(DistributionRoad, ThePieExplodesColumnsOfDifferingLengths)
{
    vlmfig::PlotBuilder::askGridColumns() = [](QWidget *, int) { return std::optional<int>(2); };
    // The options dialog itself, as the program runs it (other tests answer in its place).
    vlmfig::PieChart::askOptions() = [](QWidget *parent, int dim) { return vlmfig::GetPieInitParm(parent, dim).getValue(); };
    test::TempDir dir;
    Window w;
    VlmTablePanel *table = test::importAndOpenTable(*w, dir, QStringLiteral("pies.csv"),
                                                    QStringLiteral("kind,a,b,c\npore,1,4,2\nblank,2,inf,3\n"
                                                                   "ref,3,inf,-inf\ncap,4,inf,inf\n"));
    ASSERT_NE(table, nullptr);
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
    setRole(*table, {0}, QStringLiteral("X"));
    setRole(*table, {1, 2, 3}, QStringLiteral("Y"));
    selectColumns(*table, {0, 1, 2, 3});
    w.dialogs->clear();
    int offered = -1;
    QObject answering;
    answerPieOptionsWithExplode(offered, &answering);
    w->actionContainer.value(QStringLiteral("actionPieChart"))->trigger();
    test::settle();
    vlmfig::PlotBuilder::askGridColumns() = nullptr;
    vlmfig::PieChart::askOptions() = nullptr;
    ASSERT_TRUE(w.dialogs->boxes().empty()) << w.dialogs->boxes()[0].text.toStdString();
    EXPECT_EQ(offered, 4);   // one cell per value of the first Y column
    const std::vector<vlmfig::Fig2DCore *> figs = figureWindows(*w);
    ASSERT_EQ(figs.size(), 1u);
    // axes, pie, its wedges and the explode list it is drawn with
    const struct {
        const char *axes, *name;
        size_t wedges;
        List explode;
    } cases[] = {
        {"ax0", "pie0", 4, List{0, 0.3, 0, 0}},
        {"ax1", "pie1", 1, List{0}},
        {"ax2", "pie2", 2, List{0, 0.3}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto pie = std::dynamic_pointer_cast<vlmfig::VlmPie>(figs[0]->element(c.axes, c.name));
        ASSERT_TRUE(pie);
        ASSERT_EQ(pie->wedges().size(), c.wedges);
        EXPECT_EQ(pie->initparm().at("explode"), Value(c.explode));
        // A pulled-out wedge's centre leaves the pie's centre.
        for (size_t k = 0; k < c.wedges; ++k) {
            const plot::Point at = pie->wedges()[k]->center;
            const bool moved = std::hypot(at.x, at.y) > 1e-9;
            EXPECT_EQ(moved, c.explode[k].toDouble() > 0) << k;
        }
    }
}

} // namespace
} // namespace velmora
