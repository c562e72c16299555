// The axes wizard driven as a user drives it: grid size on the first page, cells
// clicked and painted as axes, types chosen, the preview looked at, Back and Next,
// Finish and Cancel; and the layout it hands back.
#include "axeswizardfixture.h"

#include "plot/axes3d.h"
#include "plot/colors.h"
#include "plot/figure.h"
#include "plot/figurecanvas.h"
#include "plot/polar.h"
#include "plot/text.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::specialfig;
using velmora::test::WizardDriver;

namespace {

using Cells = WizardDriver::Cells;

const QString kBackQuestion =
    QStringLiteral("Axes Builder: Going back to the grid empties it: the axes painted in it are lost. Go back?");

AxesInfo info(std::initializer_list<std::pair<const char *, AxesExtent>> entries)
{
    AxesInfo out;
    for (const auto &[name, extent] : entries) out.emplace_back(QString::fromLatin1(name), extent);
    return out;
}

QStringList typeLabels(AxesWizard &w)
{
    QStringList out;
    for (int r = 0; r < w.formLayout->rowCount(); ++r)
        if (auto *l = qobject_cast<QLabel *>(w.formLayout->itemAt(r, QFormLayout::LabelRole)->widget())) out << l->text();
    return out;
}

QStringList axesNames(plot::Figure *fig)
{
    QStringList out;
    for (plot::Axes *ax : fig->get_axes())
        for (plot::Text *t : ax->get_texts()) out << t->get_text();
    return out;
}

} // namespace

TEST(AxesWizard, PagesStartFromTheFormsDefaultsAndCancelAnywhereGivesNoLayout)
{
    {
        AxesWizard w;
        EXPECT_EQ(w.windowTitle(), "Axes Builder");
        EXPECT_EQ(w.pageIds(), (QList<int>{0, 1, 2, 3}));
        EXPECT_EQ(w.figwidth->value(), 20.0);
        EXPECT_EQ(w.figheight->value(), 15.0);
        EXPECT_EQ(w.spinBox_row->value(), 2);
        EXPECT_EQ(w.spinBox_col->value(), 2);
        EXPECT_FALSE(w.flag);
        EXPECT_EQ(w.gridspec, (std::pair<int, int>{1, 1}));
    }
    for (int page = 0; page <= 3; ++page) {
        AxesWizard w;
        WizardDriver drive(w);
        QTimer::singleShot(0, &w, [&] {
            drive.forwardTo(1);
            drive.paint({0, 0, 1, 1});
            drive.forwardTo(page);
            if (page == 0) QTest::mouseClick(w.button(QWizard::BackButton), Qt::LeftButton);
            EXPECT_EQ(w.currentId(), page);
            QTest::mouseClick(w.button(QWizard::CancelButton), Qt::LeftButton);
        });
        const auto [flag, layout] = w.getValue();
        EXPECT_FALSE(flag) << page;
        EXPECT_FALSE(layout.has_value()) << page;
    }
}

TEST(AxesWizard, FinishHandsBackTheDesignedLayout)
{
    AxesWizard w;
    WizardDriver drive(w);
    QTimer::singleShot(0, &w, [&] {
        drive.forwardTo(1);
        // Finish is offered on the preview page only.
        EXPECT_FALSE(w.button(QWizard::FinishButton)->isVisible());
        for (const Cells &c : {Cells{0, 0, 0, 0}, Cells{0, 1, 0, 1}, Cells{1, 0, 1, 0}, Cells{1, 1, 1, 1}}) drive.paint(c);
        drive.forwardTo(2);
        EXPECT_EQ(typeLabels(w), (QStringList{"ax0", "ax1", "ax2", "ax3"}));
        ASSERT_EQ(w.comboxlist.size(), 4u);
        for (QComboBox *c : w.comboxlist) {
            EXPECT_EQ(c->currentText(), "default");
            EXPECT_EQ(c->count(), 3);
        }
        w.comboxlist[1]->setCurrentText(QStringLiteral("3d"));
        w.comboxlist[2]->setCurrentText(QStringLiteral("polar"));
        drive.forwardTo(3);
        ASSERT_TRUE(w.previewFigure());
        const std::vector<plot::Axes *> axes = w.previewFigure()->get_axes();
        ASSERT_EQ(axes.size(), 4u);
        EXPECT_FALSE(dynamic_cast<plot::Axes3D *>(axes[0]) || dynamic_cast<plot::PolarAxes *>(axes[0]));
        EXPECT_TRUE(dynamic_cast<plot::Axes3D *>(axes[1]));
        EXPECT_TRUE(dynamic_cast<plot::PolarAxes *>(axes[2]));
        EXPECT_EQ(axesNames(w.previewFigure()), (QStringList{"ax0", "ax1", "ax2", "ax3"}));
        QApplication::processEvents();
        EXPECT_TRUE(w.previewCanvas()->isVisible());
        QTest::mouseClick(w.button(QWizard::FinishButton), Qt::LeftButton);
    });
    const auto [flag, layout] = w.getValue();
    EXPECT_TRUE(flag);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->axesinfo, info({{"ax0", {{0, 1}, {0, 1}}}, {"ax1", {{0, 1}, {1, 2}}}, {"ax2", {{1, 2}, {0, 1}}},
                                      {"ax3", {{1, 2}, {1, 2}}}}));
    EXPECT_EQ(layout->axtype, (QStringList{"default", "3d", "polar", "default"}));
    EXPECT_EQ(layout->gridspec, (std::pair<int, int>{2, 2}));
    EXPECT_EQ(layout->figsize, (std::pair<double, double>{20.0, 15.0}));
}

TEST(AxesWizard, AxesTakeTheBoundingRectangleOfTheirCellsNamedInOrderWithoutGaps)
{
    struct Case {
        const char *what;
        int rows, cols;
        std::vector<Cells> painted;
        AxesInfo expected;
    };
    const Case cases[] = {
        {"one range over the whole grid", 2, 2, {{0, 0, 1, 1}}, info({{"ax0", {{0, 2}, {0, 2}}}})},
        {"a cell painted over keeps the block's rectangle", 2, 2, {{0, 0, 1, 1}, {0, 0, 0, 0}},
         info({{"ax0", {{0, 2}, {0, 2}}}, {"ax1", {{0, 1}, {0, 1}}}})},
        {"the whole grid painted twice", 2, 2, {{0, 0, 1, 1}, {0, 0, 1, 1}}, info({{"ax0", {{0, 2}, {0, 2}}}})},
        {"a row and a split row", 2, 3, {{0, 0, 0, 2}, {1, 0, 1, 1}, {1, 2, 1, 2}},
         info({{"ax0", {{0, 1}, {0, 3}}}, {"ax1", {{1, 2}, {0, 2}}}, {"ax2", {{1, 2}, {2, 3}}}})},
        {"painted ax1 and ax3 only", 1, 2, {{0, 0, 0, 1}, {0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 0, 1}},
         info({{"ax0", {{0, 1}, {0, 1}}}, {"ax1", {{0, 1}, {1, 2}}}})},
        {"an L over the whole grid", 2, 2, {{0, 0, 1, 1}, {0, 1, 0, 1}},
         info({{"ax0", {{0, 2}, {0, 2}}}, {"ax1", {{0, 1}, {1, 2}}}})},
        {"a 1 x 1 grid", 1, 1, {{0, 0, 0, 0}}, info({{"ax0", {{0, 1}, {0, 1}}}})},
    };
    for (const Case &c : cases) {
        AxesWizard w;
        WizardDriver drive(w);
        w.show();
        w.spinBox_row->setValue(c.rows);
        w.spinBox_col->setValue(c.cols);
        drive.forwardTo(1);
        for (const Cells &p : c.painted) drive.paint(p);
        drive.forwardTo(3);
        EXPECT_TRUE(w.flag) << c.what;
        EXPECT_EQ(w.axesinfo, c.expected) << c.what;
        EXPECT_EQ(w.gridspec, (std::pair<int, int>{c.rows, c.cols})) << c.what;
        QStringList names;
        for (const auto &e : c.expected) names << e.first;
        EXPECT_EQ(typeLabels(w), names) << c.what;
        ASSERT_TRUE(w.previewFigure()) << c.what;
        EXPECT_EQ(axesNames(w.previewFigure()), names) << c.what;
        // The preview's axes lie over the cells of their extents.
        const std::vector<plot::Axes *> axes = w.previewFigure()->get_axes();
        ASSERT_EQ(axes.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < axes.size(); ++i) {
            const auto spec = axes[i]->get_subplotspec();
            const AxesExtent &e = c.expected[i].second;
            const AxesExtent drawn{{spec->rowspan_start(), spec->rowspan_stop()}, {spec->colspan_start(), spec->colspan_stop()}};
            EXPECT_EQ(drawn, e) << c.what << " " << i;
        }
    }
}

TEST(AxesWizard, CellsArePaintedWithNamesAndColoursThatStartOverWithTheGrid)
{
    AxesWizard w;
    WizardDriver drive(w);
    w.show();
    w.spinBox_row->setValue(3);
    w.spinBox_col->setValue(4);
    drive.forwardTo(1);
    EXPECT_EQ(w.tableWidget->rowCount(), 3);
    EXPECT_EQ(w.tableWidget->columnCount(), 4);
    // No selection: nothing painted, no name used up.
    QTest::mouseClick(w.pbt_set, Qt::LeftButton);
    EXPECT_EQ(w.tableWidget->item(0, 0)->text(), "");
    const auto &palette = plot::tableau_colors();
    for (int k = 0; k < 11; ++k) drive.paint({k / 4, k % 4, k / 4, k % 4});
    for (int k = 0; k < 11; ++k) {
        const QTableWidgetItem *cell = w.tableWidget->item(k / 4, k % 4);
        EXPECT_EQ(cell->text(), QStringLiteral("ax%1").arg(k));
        EXPECT_EQ(cell->background().color(), QColor(palette[std::size_t(k) % 10].second)) << k;
        EXPECT_EQ(cell->font().pointSize(), 12);
    }
    // The eleventh axes wears the first colour again.
    EXPECT_EQ(w.tableWidget->item(2, 2)->background().color(), QColor(0x1f, 0x77, 0xb4));
    EXPECT_TRUE(w.tableWidget->selectedRanges().isEmpty());
    // Cells cannot be typed into.
    QTest::mouseDClick(w.tableWidget->viewport(), Qt::LeftButton, {},
                       w.tableWidget->visualItemRect(w.tableWidget->item(2, 3)).center());
    QTest::keyClicks(w.tableWidget, "ax9");
    EXPECT_EQ(w.tableWidget->item(2, 3)->text(), "");

    // Reset empties the grid and the names start again.
    QTest::mouseClick(w.pbt_reset, Qt::LeftButton);
    EXPECT_EQ(w.tableWidget->item(0, 0)->text(), "");
    drive.paint({0, 0, 2, 3});
    EXPECT_EQ(w.tableWidget->item(1, 1)->text(), "ax0");

    // Back from the type page empties the grid; the type rows are built anew.
    drive.forwardTo(2);
    ASSERT_EQ(w.comboxlist.size(), 1u);
    EXPECT_EQ(drive.backAnswering(), (QStringList{kBackQuestion}));
    EXPECT_EQ(w.currentId(), 1);
    EXPECT_EQ(w.tableWidget->item(1, 1)->text(), "");
    EXPECT_EQ(w.formLayout->rowCount(), 0);
    drive.paint({0, 0, 2, 1});
    drive.paint({0, 2, 2, 3});
    EXPECT_EQ(w.tableWidget->item(0, 0)->text(), "ax0");
    EXPECT_EQ(w.tableWidget->item(0, 0)->background().color(), QColor(palette[0].second));
    drive.forwardTo(2);
    EXPECT_EQ(typeLabels(w), (QStringList{"ax0", "ax1"}));

    // Back to the first page and on again: an empty grid of the new size.
    drive.backAnswering();
    QTest::mouseClick(w.button(QWizard::BackButton), Qt::LeftButton);
    EXPECT_EQ(w.currentId(), 0);
    w.spinBox_row->setValue(1);
    drive.forwardTo(1);
    EXPECT_EQ(w.tableWidget->rowCount(), 1);
    EXPECT_EQ(w.tableWidget->item(0, 0)->text(), "");
}

// Back from the type page empties the grid: with axes painted it asks first. No stays
// on the type page with the grid, the names and the type choices as they were; Yes goes
// back to an empty grid. With nothing painted (or after Reset) it goes back at once.
TEST(AxesWizard, BackFromTheTypePageAsksBeforeEmptyingThePaintedGrid)
{
    AxesWizard w;
    WizardDriver drive(w);
    w.show();
    drive.forwardTo(1);
    drive.paint({0, 0, 0, 1});
    drive.paint({1, 0, 1, 1});
    drive.forwardTo(2);
    w.comboxlist[1]->setCurrentText(QStringLiteral("polar"));
    const std::vector<QComboBox *> choosers = w.comboxlist;

    EXPECT_EQ(drive.backAnswering(QMessageBox::No), (QStringList{kBackQuestion}));
    EXPECT_EQ(w.currentId(), 2);
    EXPECT_EQ(w.comboxlist, choosers);
    EXPECT_EQ(w.comboxlist[1]->currentText(), "polar");
    EXPECT_EQ(w.tableWidget->item(1, 1)->text(), "ax1");
    drive.forwardTo(3);
    EXPECT_EQ(w.axtype, (QStringList{"default", "polar"}));
    EXPECT_EQ(w.axesinfo, info({{"ax0", {{0, 1}, {0, 2}}}, {"ax1", {{1, 2}, {0, 2}}}}));

    // From the preview Back asks nothing (the type page keeps the design); from the
    // type page Yes empties the grid.
    EXPECT_TRUE(drive.backAnswering().isEmpty());
    EXPECT_EQ(w.currentId(), 2);
    EXPECT_EQ(drive.backAnswering(QMessageBox::Yes), (QStringList{kBackQuestion}));
    EXPECT_EQ(w.currentId(), 1);
    EXPECT_EQ(w.tableWidget->item(1, 1)->text(), "");

    // Nothing painted since: back without a question.
    drive.nextAnsweringBoxes();   // the empty grid is said
    ASSERT_EQ(w.currentId(), 2);
    EXPECT_TRUE(drive.backAnswering().isEmpty());
    EXPECT_EQ(w.currentId(), 1);
}

// Back on the first page, Next builds the grid anew whether or not its size changed:
// with axes painted it asks first, No staying on the first page with the grid kept.
TEST(AxesWizard, NextFromTheFirstPageAsksBeforeEmptyingThePaintedGrid)
{
    const QString question =
        QStringLiteral("Axes Builder: Going on builds the grid anew: the axes painted in it are lost. Go on?");
    AxesWizard w;
    WizardDriver drive(w);
    w.show();
    drive.forwardTo(1);
    drive.paint({0, 0, 0, 1});
    drive.paint({1, 0, 1, 1});
    QTest::mouseClick(w.button(QWizard::BackButton), Qt::LeftButton);
    ASSERT_EQ(w.currentId(), 0);

    EXPECT_EQ(drive.nextAnsweringBoxes(QMessageBox::No), (QStringList{question}));
    EXPECT_EQ(w.currentId(), 0);
    EXPECT_EQ(w.tableWidget->item(1, 1)->text(), "ax1");
    w.spinBox_col->setValue(3);
    EXPECT_EQ(drive.nextAnsweringBoxes(QMessageBox::Yes), (QStringList{question}));
    EXPECT_EQ(w.currentId(), 1);
    EXPECT_EQ(w.tableWidget->columnCount(), 3);
    EXPECT_EQ(w.tableWidget->item(1, 1)->text(), "");

    // Nothing painted since: on without a question.
    QTest::mouseClick(w.button(QWizard::BackButton), Qt::LeftButton);
    EXPECT_TRUE(drive.nextAnsweringBoxes().isEmpty());
    EXPECT_EQ(w.currentId(), 1);
}

TEST(AxesWizard, BackFromThePreviewKeepsTheTypesAndTheNextPreviewShowsTheNewChoice)
{
    AxesWizard w;
    WizardDriver drive(w);
    w.show();
    drive.forwardTo(1);
    drive.paint({0, 0, 0, 1});
    drive.paint({1, 0, 1, 1});
    drive.forwardTo(3);
    EXPECT_EQ(w.axtype, (QStringList{"default", "default"}));
    const std::vector<QComboBox *> choosers = w.comboxlist;
    QTest::mouseClick(w.button(QWizard::BackButton), Qt::LeftButton);
    EXPECT_EQ(w.currentId(), 2);
    EXPECT_EQ(w.comboxlist, choosers);
    EXPECT_EQ(w.formLayout->rowCount(), 2);
    w.comboxlist[1]->setCurrentText(QStringLiteral("polar"));
    drive.forwardTo(3);
    EXPECT_EQ(w.axtype, (QStringList{"default", "polar"}));
    EXPECT_EQ(w.comboxlist, choosers);
    EXPECT_EQ(w.axesinfo, info({{"ax0", {{0, 1}, {0, 2}}}, {"ax1", {{1, 2}, {0, 2}}}}));
    EXPECT_TRUE(dynamic_cast<plot::PolarAxes *>(w.previewFigure()->get_axes()[1]));
    // The new preview takes the place of the first one.
    EXPECT_EQ(w.verticalLayout_3->count(), 1);
    EXPECT_EQ(w.verticalLayout_3->itemAt(0)->widget(), w.previewCanvas());
}

TEST(AxesWizard, AGridWithEmptyCellsIsSaidOnceAndItsLayoutRefused)
{
    AxesWizard w;
    WizardDriver drive(w);
    QStringList boxes;
    QTimer::singleShot(0, &w, [&] {
        drive.forwardTo(1);
        drive.paint({0, 0, 0, 0});
        drive.paint({1, 1, 1, 1});
        boxes = drive.nextAnsweringBoxes();
        EXPECT_EQ(w.currentId(), 2);
        EXPECT_FALSE(w.temp_arr);
        EXPECT_EQ(w.formLayout->rowCount(), 0);
        boxes += drive.nextAnsweringBoxes();
        EXPECT_EQ(w.currentId(), 3);
        EXPECT_FALSE(w.previewFigure());
        EXPECT_EQ(w.verticalLayout_3->count(), 0);
        QTest::mouseClick(w.button(QWizard::FinishButton), Qt::LeftButton);
    });
    const auto [flag, layout] = w.getValue();
    EXPECT_EQ(boxes, (QStringList{"Error: There are empty cell without axes in the grid"}));
    EXPECT_FALSE(flag);
    // The consumer must not use a layout whose flag is false.
    EXPECT_TRUE(layout.has_value());
}

// A preview shows the design it was built from: back on the grid page that design is
// gone, and a new design whose grid is incomplete showed the old preview on the last
// page, as if Finish would draw it (Finish draws nothing then).
TEST(AxesWizard, APreviewGoesWithTheDesignItShows)
{
    AxesWizard w;
    WizardDriver drive(w);
    QTimer::singleShot(0, &w, [&] {
        drive.forwardTo(1);
        drive.paint({0, 0, 1, 1});
        drive.forwardTo(3);
        ASSERT_TRUE(w.previewFigure());
        EXPECT_EQ(w.verticalLayout_3->count(), 1);
        QTest::mouseClick(w.button(QWizard::BackButton), Qt::LeftButton);
        drive.backAnswering();
        EXPECT_EQ(w.currentId(), 1);
        drive.paint({0, 0, 0, 0});
        drive.forwardTo(3);
        EXPECT_EQ(drive.boxes, (QStringList{"Error: There are empty cell without axes in the grid"}));
        EXPECT_FALSE(w.previewFigure());
        EXPECT_EQ(w.verticalLayout_3->count(), 0);
        QTest::mouseClick(w.button(QWizard::FinishButton), Qt::LeftButton);
    });
    EXPECT_FALSE(w.getValue().first);
}
