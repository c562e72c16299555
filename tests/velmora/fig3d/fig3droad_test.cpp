// Each 3-D figure type from a table selection through the real windows: a CSV file
// imported and opened, column roles set and columns selected, the plot action
// triggered, the figure window and its element tree checked, an element restyled,
// the project saved and reopened with the same figures, element by element and
// record by record.
#include "../app/tableroad.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmcolormesh.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmscatter3d.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmsurface.h"
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"

#include "plot/axes3d.h"
#include "plot/colorbar.h"
#include "plot/figurecanvas.h"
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

TEST(Fig3dRoad, EveryThreeDimensionalFigureFromATableSelectionRestyledSavedAndReopened)
{
    int asked = 0;
    vlmfig::VlmColormesh::askInitparm() = [&asked] {
        ++asked;
        return std::optional<Record>(Record{{"xlabel", "Name"}, {"ylabel", "RowIndex"}, {"annot", false}, {"fmt", ".2g"}, {"trs", false}});
    };
    test::TempDir dir;
    Window w;
    QString csv = QStringLiteral("t,x,y,z\n");
    for (int r = 0; r < 12; ++r)
        csv += QStringLiteral("%1,%2,%3,%4\n").arg(r * 0.5).arg(std::sin(r * 0.4) + 2).arg(std::cos(r * 0.3)).arg(3 - r * 0.2);
    VlmTablePanel *table = test::importAndOpenTable(*w, dir, QStringLiteral("cloud.csv"), csv);
    ASSERT_NE(table, nullptr);
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));

    test::setRole(*table, {1}, QStringLiteral("X"));
    test::setRole(*table, {2}, QStringLiteral("Y"));
    test::setRole(*table, {3}, QStringLiteral("Z"));
    struct Case {
        const char *action, *element, *title;
    };
    const Case cases[] = {{"action3dsurface", "surface0", "Surface3D"},
                          {"action3dwireframe", "wf0", "Surface3D"},
                          {"action3dLine", "line3d0", "Scatter3D"},
                          {"action3dScatter", "sc3d0", "Scatter3D"}};
    for (const auto &[action, element, title] : cases) {
        SCOPED_TRACE(action);
        w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(table));
        // The sheet figures take every column, the point figures the X, Y and Z ones.
        const bool sheet = std::string(element) == "surface0" || std::string(element) == "wf0";
        selectColumns(*table, sheet ? std::vector<int>{0, 1, 2, 3} : std::vector<int>{1, 2, 3});
        w.dialogs->clear();
        const size_t before = figureWindows(*w).size();
        w->actionContainer.value(QString::fromLatin1(action))->trigger();
        test::settle();
        ASSERT_TRUE(w.dialogs->boxes().empty()) << w.dialogs->boxes()[0].text.toStdString();
        const std::vector<vlmfig::Fig2DCore *> figs = figureWindows(*w);
        ASSERT_EQ(figs.size(), before + 1);
        vlmfig::Fig2DCore *fig = figs.back();
        EXPECT_TRUE(fig->isVisible());
        EXPECT_TRUE(fig->windowTitle().startsWith(QString::fromLatin1(title))) << fig->windowTitle().toStdString();
        EXPECT_TRUE(dynamic_cast<plot::Axes3D *>(fig->setupio().axes("ax0")));
        EXPECT_EQ(fig->setupio().ax_artistlist("ax0"), QStringList{element});
        fig->expandall();
        EXPECT_TRUE(fig->mapobjtoitem("ax0", element));
    }
    EXPECT_EQ(asked, 2);
    // The surface restyled, the scatter's markers enlarged.
    const std::vector<vlmfig::Fig2DCore *> figs = figureWindows(*w);
    auto surface = std::dynamic_pointer_cast<vlmfig::VlmSurface>(figs[0]->element("ax0", "surface0"));
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->zdata().size(), 12u);
    EXPECT_EQ(surface->data().x.texts, (QStringList{"t", "x", "y", "z"}));
    Record p = surface->plotparm();
    p.insert("cmap", Record{{"name", "viridis"}, {"lut", 32}});
    p.insert("ylabel", "Height");
    ASSERT_TRUE(surface->parmsetter(p));
    auto scatter = std::dynamic_pointer_cast<vlmfig::VlmScatter3d>(figs[3]->element("ax0", "sc3d0"));
    ASSERT_TRUE(scatter);
    EXPECT_EQ(static_cast<plot::Axes3D *>(scatter->ax())->get_zlabel(), "z");
    Record q = scatter->plotparm();
    q.insert("markersize", 11.0);
    ASSERT_TRUE(scatter->parmsetter(q));

    const QString project = dir.file(QStringLiteral("cloud.vlm"));
    w.dialogs->files.push_back(project);
    w.dialogs->clear();
    ASSERT_TRUE(w->saveproject());
    Window again;
    again->loadproject(project);
    EXPECT_TRUE(again.dialogs->boxes().empty()) << again.dialogs->boxes()[0].text.toStdString();
    EXPECT_EQ(figuresOf(*again), figuresOf(*w));
    const std::vector<vlmfig::Fig2DCore *> reopened = figureWindows(*again);
    ASSERT_EQ(reopened.size(), 4u);
    EXPECT_EQ(asked, 2);   // never asked for the reopened ones
    for (size_t i = 0; i < reopened.size(); ++i) {
        EXPECT_TRUE(dynamic_cast<vlmfig::PlotBuilder *>(reopened[i]));
        EXPECT_TRUE(dynamic_cast<plot::Axes3D *>(reopened[i]->setupio().axes("ax0")));
        const QString name = reopened[i]->setupio().ax_artistlist("ax0").value(0);
        EXPECT_EQ(reopened[i]->element("ax0", name)->plotparm(), figs[i]->element("ax0", name)->plotparm());
    }
    auto back = std::dynamic_pointer_cast<vlmfig::VlmSurface>(reopened[0]->element("ax0", "surface0"));
    ASSERT_TRUE(back && back->colorbar());
    EXPECT_EQ(back->colorbar()->long_axis()->get_label()->get_text(), "Height");
    vlmfig::VlmColormesh::askInitparm() = nullptr;
}

// The faces of a drawn surface that have a corner whose height is not finite, and
// whether the surface left every one of them out and drew every other one.
bool leavesOutTheFacesAtInfinity(const plot::Poly3DCollection &s, size_t &leftOut)
{
    std::vector<bool> drawn(s.get_polys().size(), false);
    for (size_t i : s.draw_order())
        drawn[i] = true;
    leftOut = 0;
    bool right = true;
    for (size_t i = 0; i < s.get_polys().size(); ++i) {
        bool infinite = false;
        for (const auto &c : s.get_polys()[i])
            infinite = infinite || !std::isfinite(c[2]);
        leftOut += infinite;
        right = right && drawn[i] == !infinite;
    }
    return right;
}

TEST(Fig3dRoad, ASurfaceWithInfiniteHeightsDrawsWithoutTheirFacesAndReopensSo)
{
    // A cell of +inf and one of -inf: their faces are left out, the others drawn, in
    // the window as the table is plotted and again when the saved project is opened
    // (each drawing of such faces used to hold the window for some 40 s).
    vlmfig::VlmColormesh::askInitparm() = [] {
        return std::optional<Record>(Record{{"xlabel", "Name"}, {"ylabel", "RowIndex"}, {"annot", false}, {"fmt", ".2g"}, {"trs", false}});
    };
    test::TempDir dir;
    Window w;
    QString csv = QStringLiteral("a,b,c,d\n");
    for (int r = 0; r < 6; ++r)
        csv += QStringLiteral("%1,%2,%3,%4\n")
                   .arg(r)
                   .arg(r == 2 ? QStringLiteral("inf") : QString::number(std::sin(r * 0.7)))
                   .arg(r == 4 ? QStringLiteral("-inf") : QString::number(std::cos(r * 0.5)))
                   .arg(0.3 * r);
    VlmTablePanel *table = test::importAndOpenTable(*w, dir, QStringLiteral("peaks.csv"), csv);
    ASSERT_NE(table, nullptr);
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
    test::setRole(*table, {1}, QStringLiteral("X"));
    test::setRole(*table, {2}, QStringLiteral("Y"));
    test::setRole(*table, {3}, QStringLiteral("Z"));
    selectColumns(*table, {0, 1, 2, 3});
    w.dialogs->clear();
    w->actionContainer.value(QStringLiteral("action3dsurface"))->trigger();
    test::settle();
    ASSERT_TRUE(w.dialogs->boxes().empty()) << w.dialogs->boxes()[0].text.toStdString();
    const std::vector<vlmfig::Fig2DCore *> figs = figureWindows(*w);
    ASSERT_EQ(figs.size(), 1u);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(figs[0]));
    auto surface = std::dynamic_pointer_cast<vlmfig::VlmSurface>(figs[0]->element("ax0", "surface0"));
    ASSERT_TRUE(surface && surface->surface());
    figs[0]->canvas()->draw();
    size_t leftOut = 0;
    EXPECT_TRUE(leavesOutTheFacesAtInfinity(*surface->surface(), leftOut));
    EXPECT_EQ(leftOut, 8u);   // the four faces around each of the two cells
    EXPECT_EQ(surface->surface()->draw_order().size(), surface->surface()->get_polys().size() - leftOut);
    // The colours span the finite heights.
    const auto clim = surface->surface()->get_clim();
    EXPECT_TRUE(std::isfinite(clim.first.value_or(NAN)) && std::isfinite(clim.second.value_or(NAN)));

    const QString project = dir.file(QStringLiteral("peaks.vlm"));
    w.dialogs->files.push_back(project);
    w.dialogs->clear();
    ASSERT_TRUE(w->saveproject());
    Window again;
    again->loadproject(project);
    test::settle();
    EXPECT_TRUE(again.dialogs->boxes().empty()) << again.dialogs->boxes()[0].text.toStdString();
    const std::vector<vlmfig::Fig2DCore *> reopened = figureWindows(*again);
    ASSERT_EQ(reopened.size(), 1u);
    auto back = std::dynamic_pointer_cast<vlmfig::VlmSurface>(reopened[0]->element("ax0", "surface0"));
    ASSERT_TRUE(back && back->surface());
    reopened[0]->canvas()->draw();
    EXPECT_TRUE(leavesOutTheFacesAtInfinity(*back->surface(), leftOut));
    EXPECT_EQ(leftOut, 8u);
    vlmfig::VlmColormesh::askInitparm() = nullptr;
}

} // namespace
} // namespace velmora
