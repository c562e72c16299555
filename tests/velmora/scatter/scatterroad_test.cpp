// Each scatter figure type from a table selection through the real windows: a CSV file
// imported and opened, columns given roles with the header menu and selected with the
// mouse, the plot action triggered, an element edited through its settings dialog,
// the project saved and reopened with the same figures, element by element.
#include "../app/apptest.h"

#include "velmora/apps/visualization/figurecatalog.h"
#include "velmora/apps/visualization/figureeditwidget/artistsetter/scatterconfig.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artistparmsetter.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmscatter.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmscatterkde.h"
#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"
#include "velmora/apps/visualization/vlmfig/ploter/scatterchartkde.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"

#include "plot/lines.h"

#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace velmora {
namespace {

using test::Window;

// Writes a CSV of 60 rows, imports it under Folder1/Table and opens the resulting item by its
// path. The result is null when the import did not leave exactly one table there, or when the
// window opened is not a VlmTablePanel, so a caller has to check it before use.
VlmTablePanel *importAndOpen(Window &w, test::TempDir &dir)
{
    QString csv = QStringLiteral("t,a,b,c,lab\n");
    // Column c cycles through 1 to 5 and lab through 0 to 2, so the size column is always positive
    // and the labels form three groups. Row i = 7, for example, gets c = 3 and lab = 1.
    for (int i = 0; i < 60; ++i)
        csv += QStringLiteral("%1,%2,%3,%4,%5\n")
                   .arg(std::sin(i * 0.37) * 3)
                   .arg(std::cos(i * 0.21) + 0.1 * i)
                   .arg(std::sin(i * 0.13) * std::cos(i * 0.5))
                   .arg(1 + i % 5)
                   .arg(i % 3);
    test::selectTree(*w, QStringLiteral("Folder1"), QStringLiteral("Table"));
    w->importResult(test::writeFile(dir, QStringLiteral("points.csv"), csv.toUtf8()));
    const QStringList tables = test::items(*w, QStringLiteral("Folder1"), QStringLiteral("Table"));
    // Stops here both for no table and for several, since tables[0] would be missing or ambiguous.
    if (tables.size() != 1) return nullptr;
    const ItemPath path{QStringLiteral("Folder1"), QStringLiteral("Table"), tables[0], std::nullopt};
    w->openItemWindow(path);
    return dynamic_cast<VlmTablePanel *>(w->windows().window(path));
}

// Selects by real mouse clicks on the header. The first click has no modifier and starts a new
// selection; the later ones hold Ctrl to extend it. An empty list clicks nothing and leaves the
// selection as it was.
void selectColumns(VlmTablePanel &table, const std::vector<int> &columns)
{
    QHeaderView *header = table.htview->horizontalHeader();
    bool add = false;
    for (int c : columns) {
        // The click goes to the header's viewport, so the position is taken in viewport
        // coordinates, which follow scrolling. The middle of the section keeps clear of the edges,
        // where a press would resize the column: a section at 100 that is 80 wide is clicked at
        // 140.
        const QPoint at(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, add ? Qt::ControlModifier : Qt::NoModifier, at);
        add = true;
    }
}

// Replaces the current selection with the given columns, then triggers the entry whose text equals
// the role exactly. A role that is not found is recorded as a failure, but the calling test goes
// on.
void setRole(VlmTablePanel &table, const std::vector<int> &columns, const QString &role)
{
    selectColumns(table, columns);
    // The menu is owned here and goes away on return. The roles are looked up in the submenu of
    // its first entry, so that entry has to stay first.
    std::unique_ptr<QMenu> menu(table.allmenu(true));
    for (QAction *a : menu->actions()[0]->menu()->actions())
        if (a->text() == role) {
            a->trigger();
            return;
        }
    ADD_FAILURE() << "no role " << role.toStdString();
}

// Keeps the order of the window list. The tests rely on it: they take the newest figure from the
// back and the earlier ones by index.
std::vector<vlmfig::Fig2DCore *> figureWindows(Velmora &w)
{
    std::vector<vlmfig::Fig2DCore *> out;
    for (DocumentWindow *doc : w.windows().windows())
        if (doc->widgettype() == u"figure") out.push_back(dynamic_cast<vlmfig::Fig2DCore *>(doc));
    return out;
}

// Turns the open figures into one text that two windows can be compared by: title, figure type,
// then each axes with its elements and their full settings. The map sorts by title, so the order
// in which windows were opened does not count, but titles have to differ, as a repeated one
// replaces the earlier entry.
std::string figuresOf(Velmora &w)
{
    std::map<QString, QString> byTitle;
    for (vlmfig::Fig2DCore *fig : figureWindows(w)) {
        QStringList text{fig->tag.value("figtype").asString()};
        for (const auto &ax : fig->setupio().copysetup().axes) {
            text << ax.obname;
            for (const auto &el : ax.elements) text << QStringLiteral("  %1 %2").arg(el.artisttype, Value(el.plotparm).repr());
        }
        byTitle[fig->windowTitle()] = text.join(u'\n');
    }
    QString out;
    for (const auto &[title, text] : byTitle) out += title + u' ' + text + u'\n';
    return out.toStdString();
}

TEST(ScatterRoad, EveryScatterFigureFromATableSelectionEditedSavedAndReopened)
{
    const vlmfig::ColumnAsk saved = vlmfig::askColumns();
    vlmfig::askColumns() = [](QWidget *, int) { return std::optional<int>(1); };
    test::TempDir dir;
    Window w;
    VlmTablePanel *table = importAndOpen(w, dir);
    ASSERT_NE(table, nullptr);
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
    setRole(*table, {0}, QStringLiteral("X"));
    setRole(*table, {1}, QStringLiteral("Y"));
    setRole(*table, {2}, QStringLiteral("color"));
    setRole(*table, {3}, QStringLiteral("size"));
    setRole(*table, {4}, QStringLiteral("label"));
    // Each setRole left only its own column selected, so all five are selected again for the plot
    // actions.
    selectColumns(*table, {0, 1, 2, 3, 4});

    // action, figure type, an axes and the element on it
    struct Case {
        const char *action, *figtype, *axes, *element;
    };
    // The order matters: the checks after the loop take figure 0 as the plain scatter and figure 1
    // as the density scatter.
    const std::vector<Case> cases{
        {"actionScattering", "2DScattering1ax", "ax0", "sc0"},
        {"actionScatterkde", "Scatteringkde", "ax0", "sckde0"},
        {"actionScatterlabel", "Scatternlabel", "ax0", "label_0"},
        {"actionScHist", "ScatterHstg", "ax_twinx", "histx"},
        {"actionScatterDist", "Scatterkdehist", "ax0", "sckde0"},
        {"actionConfidenceellipseChart", "ConfidenceEllipse", "ax0", "ellipse0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        // The figure opened by the previous turn may be the active window, so the table is made
        // active again before the next action.
        w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(table));
        w.dialogs->clear();
        const size_t before = figureWindows(*w).size();
        w->actionContainer.value(QString::fromLatin1(c.action))->trigger();
        test::settle();
        // The message is built only when the check fails, so boxes()[0] is read only if there is a
        // box.
        ASSERT_TRUE(w.dialogs->boxes().empty()) << w.dialogs->boxes()[0].text.toStdString();
        const std::vector<vlmfig::Fig2DCore *> figs = figureWindows(*w);
        ASSERT_EQ(figs.size(), before + 1);
        vlmfig::Fig2DCore *fig = figs.back();
        EXPECT_EQ(fig->tag.value("figtype").asString(), c.figtype);
        EXPECT_TRUE(fig->isVisible());
        EXPECT_TRUE(fig->element(QString::fromLatin1(c.axes), QString::fromLatin1(c.element)));
    }
    // The density scatter took the colour and size columns: its points keep their order.
    vlmfig::Fig2DCore *kde = figureWindows(*w)[1];
    auto el = std::dynamic_pointer_cast<vlmfig::VlmScatterKDE>(kde->element("ax0", "sckde0"));
    ASSERT_TRUE(el && el->data()->size);
    // One colour for each of the 60 CSV rows.
    EXPECT_EQ(el->data()->color->size(), 60u);

    // The plain scatter's marker size edited through its dialog, with Apply.
    vlmfig::Fig2DCore *plain = figureWindows(*w)[0];
    auto sc = std::dynamic_pointer_cast<vlmfig::VlmScatter>(plain->element("ax0", "sc0"));
    ASSERT_TRUE(sc && sc->setterwidget(plain));
    auto *editor = qobject_cast<figureeditwidget::ScatterEditor *>(sc->parmsetdialog()->setwidget);
    ASSERT_TRUE(editor);
    editor->markersize->setValue(11);
    QTest::mouseClick(sc->parmsetdialog()->bt_ok, Qt::LeftButton);
    test::settle();
    // Read from the drawn artist, which shows that the edit went further than the dialog.
    EXPECT_DOUBLE_EQ(sc->artist()->get_markersize(), 11);

    const QString project = dir.file(QStringLiteral("scatter.vlm"));
    w.dialogs->files.push_back(project);
    w.dialogs->clear();
    ASSERT_TRUE(w->saveproject());
    // The first window stays open, as its figures are compared with the reloaded ones.
    Window again;
    again->loadproject(project);
    EXPECT_TRUE(again.dialogs->boxes().empty()) << again.dialogs->boxes()[0].text.toStdString();
    EXPECT_EQ(figuresOf(*again), figuresOf(*w));
    for (vlmfig::Fig2DCore *fig : figureWindows(*again))
        EXPECT_TRUE(dynamic_cast<vlmfig::PlotBuilder *>(fig)) << fig->windowTitle().toStdString();
    vlmfig::askColumns() = saved;
}

// A density scatter of columns with one infinite value: the box names the point whose
// values are not finite, and no figure opens (it said "the points lie on one line:
// their covariance is singular").
TEST(ScatterRoad, ADensityOfAnInfiniteValueNamesIt)
{
    QString csv = QStringLiteral("t,a\n");
    // i counts from 0 and the message from 1, so the infinite value at i == 7 is reported as point
    // 8 of 30.
    for (int i = 0; i < 30; ++i)
        csv += QStringLiteral("%1,%2\n").arg(std::sin(i * 0.37) * 3).arg(i == 7 ? QStringLiteral("inf") : QString::number(std::cos(i * 0.21) + 0.1 * i));
    test::TempDir dir;
    Window w;
    test::selectTree(*w, QStringLiteral("Folder1"), QStringLiteral("Table"));
    w->importResult(test::writeFile(dir, QStringLiteral("points.csv"), csv.toUtf8()));
    const QStringList tables = test::items(*w, QStringLiteral("Folder1"), QStringLiteral("Table"));
    ASSERT_EQ(tables.size(), 1);
    const ItemPath path{QStringLiteral("Folder1"), QStringLiteral("Table"), tables[0], std::nullopt};
    w->openItemWindow(path);
    auto *table = dynamic_cast<VlmTablePanel *>(w->windows().window(path));
    ASSERT_NE(table, nullptr);
    setRole(*table, {0}, QStringLiteral("X"));
    setRole(*table, {1}, QStringLiteral("Y"));
    selectColumns(*table, {0, 1});
    w.dialogs->clear();
    const size_t before = figureWindows(*w).size();
    w->actionContainer.value(QStringLiteral("actionScatterkde"))->trigger();
    test::settle();
    EXPECT_EQ(figureWindows(*w).size(), before);
    // Has to hold before boxes()[0] is read below.
    ASSERT_EQ(w.dialogs->boxes().size(), 1u);
    const QString said = w.dialogs->boxes()[0].text;
    EXPECT_TRUE(said.contains(u"the values of point 8 of 30 are not finite (x = ")) << said.toStdString();
    EXPECT_FALSE(said.contains(u"one line")) << said.toStdString();
}

} // namespace
} // namespace velmora
