// Each grid figure type from a table selection through the real windows: a CSV file
// imported and opened, columns selected with the mouse, the plot action triggered, the
// figure window and its element tree checked, an element restyled, the project saved
// and reopened with the same figures, element by element and record by record.
#include "../app/tableroad.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmcolormesh.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmcontour.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmheatmap.h"
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

#include "plot/colorbar.h"
#include "plot/text.h"

#include <QMdiArea>
#include <QTreeWidget>

#include <cmath>

namespace velmora {
namespace {

using test::figuresOf;
using test::figureWindows;
using test::selectColumns;
using test::Window;

TEST(GridRoad, EveryGridFigureFromATableSelectionRestyledSavedAndReopened)
{
    int asked = 0;
    vlmfig::VlmColormesh::askInitparm() = [&asked] {
        ++asked;
        return std::optional<Record>(Record{{"xlabel", "Name"}, {"ylabel", "RowIndex"}, {"annot", false}, {"fmt", ".2g"}, {"trs", false}});
    };
    vlmfig::VlmHeatmap::askInitparm() = [&asked] {
        ++asked;
        return std::optional<Record>(Record{{"xlabel", "Header"}, {"ylabel", "RowIndex"}, {"annot", true}, {"fmt", ".1f"}});
    };
    test::TempDir dir;
    Window w;
    QString csv = QStringLiteral("a,b,c,d\n");
    for (int r = 0; r < 12; ++r)
        csv += QStringLiteral("%1,%2,%3,%4\n").arg(r * 0.5).arg(std::sin(r * 0.4) + 2).arg(r == 5 ? QString() : QString::number(r * r * 0.1)).arg(3 - r * 0.2);
    VlmTablePanel *table = test::importAndOpenTable(*w, dir, QStringLiteral("map.csv"), csv);
    ASSERT_NE(table, nullptr);
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));

    // A 2-D histogram of the first two columns.
    test::setRole(*table, {0}, QStringLiteral("X"));
    test::setRole(*table, {1}, QStringLiteral("Y"));
    const std::pair<const char *, const char *> cases[] = {
        {"actionContour", "qcs1"}, {"actionContourfill", "qscf1"}, {"actionImshow", "image1"}, {"actionPcolorMesh", "mesh1"}, {"actionHist2d", "histmesh0"}, {"actionFrameHstg", "qm1"},
        {"actionHeatmap", "qm1"}};
    for (const auto &[action, element] : cases) {
        SCOPED_TRACE(action);
        w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(table));
        // The frame histogram takes the columns without the empty cell (see below).
        const std::string a(action);
        selectColumns(*table, a == "actionHist2d" ? std::vector<int>{0, 1} : a == "actionFrameHstg" ? std::vector<int>{0, 1, 3} : std::vector<int>{0, 1, 2, 3});
        w.dialogs->clear();
        const size_t before = figureWindows(*w).size();
        w->actionContainer.value(QString::fromLatin1(action))->trigger();
        test::settle();
        ASSERT_TRUE(w.dialogs->boxes().empty()) << w.dialogs->boxes()[0].text.toStdString();
        const std::vector<vlmfig::Fig2DCore *> figs = figureWindows(*w);
        ASSERT_EQ(figs.size(), before + 1);
        vlmfig::Fig2DCore *fig = figs.back();
        EXPECT_TRUE(fig->isVisible());
        EXPECT_EQ(fig->setupio().ax_artistlist("ax0"), QStringList{element});
        fig->expandall();
        EXPECT_TRUE(fig->mapobjtoitem("ax0", element));
    }
    // The frame histogram of a column with an empty cell has no range to count over: the
    // user is told, and no figure is left.
    {
        w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(table));
        selectColumns(*table, {0, 2});
        w.dialogs->clear();
        const size_t before = figureWindows(*w).size();
        w->actionContainer.value(QStringLiteral("actionFrameHstg"))->trigger();
        test::settle();
        ASSERT_EQ(w.dialogs->boxes().size(), 1u);
        EXPECT_TRUE(w.dialogs->boxes()[0].text.contains("missing or infinite")) << w.dialogs->boxes()[0].text.toStdString();
        EXPECT_EQ(figureWindows(*w).size(), before);
        w.dialogs->clear();
    }
    // The filled contours restyled: another map, the bar on the left with a label.
    vlmfig::Fig2DCore *filled = figureWindows(*w)[1];
    auto shade = std::dynamic_pointer_cast<vlmfig::VlmContourShade>(filled->element("ax0", "qscf1"));
    ASSERT_TRUE(shade);
    Record p = shade->plotparm();
    p.insert("cmap", Record{{"name", "viridis"}, {"lut", 32}});
    p.insert("location", "left");
    p.insert("ylabel", "Depth");
    ASSERT_TRUE(shade->parmsetter(p));

    const QString project = dir.file(QStringLiteral("grid.vlm"));
    w.dialogs->files.push_back(project);
    w.dialogs->clear();
    ASSERT_TRUE(w->saveproject());
    Window again;
    again->loadproject(project);
    EXPECT_TRUE(again.dialogs->boxes().empty()) << again.dialogs->boxes()[0].text.toStdString();
    EXPECT_EQ(figuresOf(*again), figuresOf(*w));
    const std::vector<vlmfig::Fig2DCore *> reopened = figureWindows(*again);
    ASSERT_EQ(reopened.size(), 7u);
    EXPECT_EQ(asked, 2);   // the mesh's and the heat map's questions, never for the reopened ones
    for (size_t i = 0; i < reopened.size(); ++i) {
        EXPECT_TRUE(dynamic_cast<vlmfig::PlotBuilder *>(reopened[i]));
        const QString name = reopened[i]->setupio().ax_artistlist("ax0").value(0);
        EXPECT_EQ(reopened[i]->element("ax0", name)->plotparm(), figureWindows(*w)[i]->element("ax0", name)->plotparm());
    }
    auto back = std::dynamic_pointer_cast<vlmfig::VlmContourShade>(reopened[1]->element("ax0", "qscf1"));
    ASSERT_TRUE(back && back->colorbar());
    EXPECT_EQ(back->colorbar()->long_axis()->get_label()->get_text(), "Depth");
    EXPECT_TRUE(std::isnan(back->zdata()[5][2]));
    // The heat map's cells carry their values again, the missing one none.
    auto heat = std::dynamic_pointer_cast<vlmfig::VlmHeatmap>(reopened[6]->element("ax0", "qm1"));
    ASSERT_TRUE(heat);
    EXPECT_EQ(heat->ax()->get_texts().size(), 12u * 4 - 1);
    vlmfig::VlmColormesh::askInitparm() = nullptr;
    vlmfig::VlmHeatmap::askInitparm() = nullptr;
}

} // namespace
} // namespace velmora
