// The custom grid figure: the axes of a layout with their types, places and sizes, the
// wizard run through the figure entrance (cancelled and finished), and the figure file
// reopened through the catalogue without the wizard.
#include "axeswizardfixture.h"

#include "velmora/apps/visualization/figurecatalog.h"
#include "velmora/apps/visualization/figureentry.h"
#include "velmora/apps/visualization/specialfig/customdrawfigure.h"
#include "velmora/config/configparams.h"

#include "h5/h5.h"
#include "plot/axes3d.h"
#include "plot/figure.h"
#include "plot/figurecanvas.h"
#include "plot/gridspec.h"
#include "plot/polar.h"

#include <QComboBox>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::specialfig;
using velmora::test::WizardDriver;

namespace {

// Closes the window without asking when the scope ends.
auto closing(vlmfig::FigureDocument *window)
{
    // The guard has to be kept in a named variable, since a discarded one would close the window
    // at once. The QPointer turns null when the window is destroyed earlier, so the guard then
    // does nothing.
    return qScopeGuard([w = QPointer<vlmfig::FigureDocument>(window)] {
        if (w) w->closeWindow(true);
    });
}

AxesInfo fourCells()
{
    // Each extent is a row range, then a column range, counted from 0 with the end left out: ax1
    // at {0, 1}, {1, 2} is row 0, column 1.
    return {{QStringLiteral("ax0"), {{0, 1}, {0, 1}}},
            {QStringLiteral("ax1"), {{0, 1}, {1, 2}}},
            {QStringLiteral("ax2"), {{1, 2}, {0, 1}}},
            {QStringLiteral("ax3"), {{1, 2}, {1, 2}}}};
}

// Matched to fourCells() by position, so the two must keep the same order and length.
const QStringList kTypes{"default", "3d", "polar", "default"};

QString kindOf(plot::Axes *ax)
{
    // What neither cast recognises counts as "default", so the answer comes from the object's
    // class and not from the type the setup model recorded.
    if (dynamic_cast<plot::Axes3D *>(ax)) return QStringLiteral("3d");
    if (dynamic_cast<plot::PolarAxes *>(ax)) return QStringLiteral("polar");
    return QStringLiteral("default");
}

AxesExtent cellsOf(plot::Axes *ax)
{
    const auto spec = ax->get_subplotspec();
    // Rows before columns, as in AxesInfo, so the result compares directly with an extent of the
    // layout.
    return {{spec->rowspan_start(), spec->rowspan_stop()}, {spec->colspan_start(), spec->colspan_stop()}};
}

// Names, projections, types the setup model holds, and cells of the window's axes.
void expectFourCells(CustomPlot &w)
{
    const auto &axs = w.setupio().axs();
    // The loop indexes four entries, so a wrong count has to stop here. The fatal check leaves
    // this helper only; the calling test goes on.
    ASSERT_EQ(axs.size(), 4u);
    const AxesInfo expected = fourCells();
    for (std::size_t i = 0; i < 4; ++i) {
        const auto &[name, ax] = axs[i];
        EXPECT_EQ(name, expected[i].first);
        EXPECT_EQ(kindOf(ax), kTypes[qsizetype(i)]) << i;
        // The recorded type is checked apart from the class above, as either could be wrong alone.
        EXPECT_EQ(w.setupio().axtype(ax), kTypes[qsizetype(i)]) << i;
        EXPECT_EQ(cellsOf(ax), expected[i].second) << i;
    }
    // Layout sizes are in centimetres and the figure's in inches: 20 cm is about 7.874 inches.
    EXPECT_NEAR(w.fig()->get_size_inches().first, 20 / 2.54, 1e-9);
    EXPECT_NEAR(w.fig()->get_size_inches().second, 15 / 2.54, 1e-9);
}

} // namespace

TEST(CustomGridFigure, TheLayoutsAxesWithTheirTypesPlacesAndSize)
{
    auto *w = new CustomPlot;
    const auto guard = closing(w);
    EXPECT_EQ(w->tag.at(QStringLiteral("figtype")).asString(), "customplot");
    EXPECT_EQ(w->tag.at(QStringLiteral("figlabel")).asString(), "customplot");
    EXPECT_FALSE(w->tag.at(QStringLiteral("fitenabled")).toBool());
    EXPECT_TRUE(w->info.empty());
    w->buildfig(true, fourCells(), kTypes, {2, 2}, {20, 15});
    expectFourCells(*w);
    // 100 pixels per inch of the figure, at the settings' 100 dots per inch.
    EXPECT_EQ(w->canvas()->size(), QSize(787, 591));
    // The index record holds range ends and not cell numbers: the last axes, in row 1 and column
    // 1, gives {1, 2} for both.
    EXPECT_EQ(w->setupio().gsindexing(w->setupio().axs()[3].second),
              Value(Record{{"row", List{1, 2}}, {"col", List{1, 2}}}));
    // Each axes' record is stored (the z part for the 3-D one).
    for (const auto &[name, ax] : w->setupio().axs()) EXPECT_TRUE(w->setupio().axesparmWithLimits(name).isRecord()) << name.toStdString();
}

// A figure made at a resolution other than 100 dots per inch (the settings' figdpi) has
// the size of its layout: the canvas, sized at 100 pixels per inch, gave the figure the
// widget's size at its own resolution, so at 150 dpi the figure came out at two thirds
// of the centimetres chosen in the wizard (at 72 dpi larger), and its record so.
TEST(CustomGridFigure, AFigureAtAnotherResolutionHasTheSizeOfItsLayout)
{
    // This points into the settings themselves, so what is inserted below is seen by later code in
    // the process until it is put back.
    Record *settings = baseconfig().section(QStringLiteral("matplotlib"));
    ASSERT_NE(settings, nullptr);
    struct Restore {
        Record *s;
        Record saved;
        // Runs on every way out of the test, a failed ASSERT included, so a changed figdpi cannot
        // reach other tests.
        ~Restore() { *s = saved; }
    } restore{settings, *settings};
    for (const int dpi : {150, 72, 100}) {
        SCOPED_TRACE(dpi);
        // Set before the window is made, because its figure has this resolution as soon as it is
        // constructed.
        settings->insert(QStringLiteral("figdpi"), dpi);
        auto *w = new CustomPlot;
        const auto guard = closing(w);
        ASSERT_EQ(w->fig()->get_dpi(), dpi);
        w->show();
        w->buildfig(true, fourCells(), kTypes, {2, 2}, {20, 15});
        // Lets the pending resize and layout events of the shown window run, so that the sizes
        // read below are the settled ones.
        QApplication::processEvents();
        // The canvas holds whole pixels, so the inches may be off by a rounding: half a pixel at
        // 72 dpi is about 0.007 inch, within the 0.01 allowed.
        EXPECT_NEAR(w->fig()->get_size_inches().first, 20 / 2.54, 0.01);
        EXPECT_NEAR(w->fig()->get_size_inches().second, 15 / 2.54, 0.01);
        // At 150 dpi the 20 cm come to about 1181 pixels, at 72 dpi to about 567.
        EXPECT_NEAR(w->canvas()->width(), 20 / 2.54 * dpi, 1);
        EXPECT_NEAR(w->canvas()->height(), 15 / 2.54 * dpi, 1);
        const Value &size = w->setupio().figureparam().value(QStringLiteral("figsize"));
        ASSERT_TRUE(size.isList());
        EXPECT_NEAR(size.toList().at(0).toDouble(), 20, 0.05);
        EXPECT_NEAR(size.toList().at(1).toDouble(), 15, 0.05);
    }
}

TEST(CustomGridFigure, ExtentsOverlapAndEqualValuesSelectOneRowOrColumn)
{
    struct Case {
        const char *what;
        AxesInfo layout;
        std::vector<AxesExtent> cells;
    };
    // Laid out on a grid of 2 rows and 3 columns. Equal values {n, n} stand for the single row or
    // column n, so rows {1, 1} come back as {1, 2} and columns {2, 2} as {2, 3}.
    const Case cases[] = {
        {"one axes over the grid", {{QStringLiteral("ax0"), {{0, 2}, {0, 3}}}}, {{{0, 2}, {0, 3}}}},
        {"a later axes over an earlier one",
         {{QStringLiteral("ax0"), {{0, 2}, {0, 3}}}, {QStringLiteral("ax1"), {{0, 1}, {0, 1}}}},
         {{{0, 2}, {0, 3}}, {{0, 1}, {0, 1}}}},
        {"equal values", {{QStringLiteral("ax0"), {{1, 1}, {0, 3}}}, {QStringLiteral("ax1"), {{0, 1}, {2, 2}}}},
         {{{1, 2}, {0, 3}}, {{0, 1}, {2, 3}}}},
    };
    for (const Case &c : cases) {
        auto *w = new CustomPlot;
        const auto guard = closing(w);
        w->buildfig(true, c.layout, QStringList(qsizetype(c.layout.size()), QStringLiteral("default")), {2, 3}, {12, 9});
        ASSERT_EQ(w->setupio().axs().size(), c.cells.size()) << c.what;
        for (std::size_t i = 0; i < c.cells.size(); ++i) EXPECT_EQ(cellsOf(w->setupio().axs()[i].second), c.cells[i]) << c.what;
    }
    // An extent without a cell of the grid ends the drawing with its error.
    auto *w = new CustomPlot;
    const auto guard = closing(w);
    // By the rule of equal values {2, 2} would be row 2, but the grid has only rows 0 and 1.
    EXPECT_THROW(w->buildfig(true, {{QStringLiteral("ax0"), {{2, 2}, {0, 1}}}}, {"default"}, {2, 3}, {12, 9}), IndexError);
}

TEST(CustomGridFigure, TheWizardThroughTheFigureEntranceCancelledAndFinished)
{
    {
        visualization::Visual2D entrance(Record{}, QStringLiteral("customplot"));
        // A QPointer, so that the test can see the window being destroyed after the cancelled
        // draw.
        QPointer<vlmfig::FigureDocument> window = entrance.figobj();
        ASSERT_TRUE(qobject_cast<CustomPlot *>(window.data()));
        // draw() does not return while the modal wizard is open, so the answer is queued first and
        // runs in the wizard's own event loop.
        QTimer::singleShot(0, [] {
            auto *wizard = qobject_cast<AxesWizard *>(QApplication::activeModalWidget());
            ASSERT_TRUE(wizard);
            QTest::mouseClick(wizard->button(QWizard::CancelButton), Qt::LeftButton);
        });
        entrance.loaddata(std::monostate{});
        const visualization::DrawResult r = entrance.draw();
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, "Cancel plot");
        // Keeps processing events until the window is gone or the time runs out, as its deletion
        // may come only after draw() returns.
        QTRY_VERIFY(window.isNull());
    }
    // Finished without a preview of a complete grid: the same.
    {
        visualization::Visual2D entrance(Record{}, QStringLiteral("customplot"));
        QPointer<vlmfig::FigureDocument> window = entrance.figobj();
        QTimer::singleShot(0, [] {
            auto *wizard = qobject_cast<AxesWizard *>(QApplication::activeModalWidget());
            ASSERT_TRUE(wizard);
            WizardDriver drive(*wizard);
            drive.forwardTo(1);
            // A painted block is first row, first column, last row, last column, the last ones
            // included: this is row 0, columns 0 and 1.
            drive.paint({0, 0, 0, 1});
            drive.forwardTo(3);
            EXPECT_EQ(drive.boxes.size(), 1);
            QTest::mouseClick(wizard->button(QWizard::FinishButton), Qt::LeftButton);
        });
        const visualization::DrawResult r = entrance.draw();
        EXPECT_EQ(r.error, "Cancel plot");
        QTRY_VERIFY(window.isNull());
    }
    visualization::Visual2D entrance(Record{{"rootitem", "Folder1"}}, QStringLiteral("customplot"));
    QTimer::singleShot(0, [] {
        auto *wizard = qobject_cast<AxesWizard *>(QApplication::activeModalWidget());
        ASSERT_TRUE(wizard);
        WizardDriver drive(*wizard);
        wizard->figwidth->setValue(16);
        wizard->figheight->setValue(8);
        wizard->spinBox_col->setValue(3);
        // The included ends become range ends one higher: {0, 0, 1, 1} is checked below as rows
        // {0, 2}, columns {0, 2}, and {0, 2, 1, 2} as rows {0, 2}, columns {2, 3}.
        drive.finish({{0, 0, 1, 1}, {0, 2, 1, 2}}, {"default", "polar"});
    });
    const visualization::DrawResult r = entrance.draw();
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    auto *w = qobject_cast<CustomPlot *>(r.window);
    ASSERT_TRUE(w);
    // Guarded only now, since a draw that fails leaves no window to close.
    const auto guard = closing(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("customplot%1").arg(visualization::figureNumber(w)));
    const auto &axs = w->setupio().axs();
    ASSERT_EQ(axs.size(), 2u);
    EXPECT_EQ(cellsOf(axs[0].second), (AxesExtent{{0, 2}, {0, 2}}));
    EXPECT_EQ(cellsOf(axs[1].second), (AxesExtent{{0, 2}, {2, 3}}));
    EXPECT_EQ(kindOf(axs[1].second), "polar");
    EXPECT_NEAR(w->fig()->get_size_inches().first, 16 / 2.54, 1e-9);
    EXPECT_NEAR(w->fig()->get_size_inches().second, 8 / 2.54, 1e-9);
}

TEST(CustomGridFigure, TheFigureFileReopensTheAxesWithoutTheWizard)
{
    // Declared first and so destroyed last, after the file opened from it below has been closed.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("custom.vlmfig"));
    {
        auto *w = new CustomPlot;
        const auto guard = closing(w);
        w->buildfig(true, fourCells(), kTypes, {2, 2}, {20, 15});
        // The title names the figure's group in the file, which is opened below as "customplot1".
        w->setWindowTitle(QStringLiteral("customplot1"));
        w->exportvlmfig(path);
    }
    h5::File hf = h5::File::open(path);
    const h5::Group g = hf.group(QStringLiteral("customplot1"));
    EXPECT_EQ(g.attrs().readText(QStringLiteral("figtype")), "customplot");
    std::unique_ptr<vlmfig::FigureDocument> again = visualization::windowForStoredFigure(QStringLiteral("customplot"));
    auto *reopened = qobject_cast<CustomPlot *>(again.get());
    ASSERT_TRUE(reopened);
    // Ownership passes from the unique_ptr to the guard, so the window is closed once and not
    // deleted a second time. Until here a failed check leaves it to the unique_ptr.
    const auto guard = closing(again.release());
    EXPECT_TRUE(reopened->loadfig(hf, g).isEmpty());
    // The same checks as for the freshly built figure, so names, types, cells and size must all
    // survive the file.
    expectFourCells(*reopened);
    // No answer is queued in this test, so a wizard run modally would also hold it up at loadfig.
    EXPECT_TRUE(reopened->findChildren<AxesWizard *>().isEmpty());
}
