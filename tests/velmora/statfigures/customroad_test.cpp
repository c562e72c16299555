// The custom grid figure through the real windows: "Custom Plot" in the main window,
// the wizard answered, the figure filed in the project, saved and reopened with its
// axes and without the wizard.
#include "../app/apptest.h"
#include "axeswizardfixture.h"

#include "velmora/apps/visualization/specialfig/customdrawfigure.h"

#include "plot/axes.h"
#include "plot/figure.h"
#include "plot/gridspec.h"
#include "plot/polar.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::Window;

std::vector<specialfig::CustomPlot *> customplots(Velmora &w)
{
    std::vector<specialfig::CustomPlot *> out;
    for (DocumentWindow *doc : w.windows().windows())
        if (auto *d = dynamic_cast<specialfig::CustomPlot *>(doc)) out.push_back(d);
    return out;
}

// (first row, end row, first column, end column, polar) of each axes.
std::vector<std::tuple<int, int, int, int, bool>> axesOf(specialfig::CustomPlot &w)
{
    std::vector<std::tuple<int, int, int, int, bool>> out;
    for (const auto &[name, ax] : w.setupio().axs()) {
        const auto spec = ax->get_subplotspec();
        out.emplace_back(spec->rowspan_start(), spec->rowspan_stop(), spec->colspan_start(), spec->colspan_stop(),
                         dynamic_cast<plot::PolarAxes *>(ax) != nullptr);
    }
    return out;
}

// Answers the wizard when it opens: cancelled, or two axes side by side, the second polar.
void answerWizard(bool finish, int *opened = nullptr)
{
    QTimer::singleShot(0, [finish, opened] {
        auto *wizard = qobject_cast<specialfig::AxesWizard *>(QApplication::activeModalWidget());
        if (!wizard) return;
        if (opened) ++*opened;
        if (!finish) {
            QTest::mouseClick(wizard->button(QWizard::CancelButton), Qt::LeftButton);
            return;
        }
        test::WizardDriver drive(*wizard);
        wizard->spinBox_row->setValue(1);
        drive.finish({{0, 0, 0, 0}, {0, 1, 0, 1}}, {"default", "polar"});
    });
}

TEST(CustomFigureRoad, CustomPlotFromTheMenuSavedInTheProjectAndReopened)
{
    test::TempDir dir;
    Window w;
    test::selectTree(*w, QStringLiteral("Folder1"), QStringLiteral("Figure"));
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));

    // A cancelled wizard leaves no window and no figure item.
    int opened = 0;
    answerWizard(false, &opened);
    w->actionContainer.value(QStringLiteral("actioncustomplot"))->trigger();
    test::settle();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(customplots(*w).empty());
    EXPECT_TRUE(test::items(*w, QStringLiteral("Folder1"), QStringLiteral("Figure")).isEmpty());

    answerWizard(true);
    w.dialogs->clear();
    w->actionContainer.value(QStringLiteral("actioncustomplot"))->trigger();
    test::settle();
    ASSERT_TRUE(w.dialogs->boxes().empty()) << w.dialogs->boxes()[0].text.toStdString();
    ASSERT_EQ(customplots(*w).size(), 1u);
    specialfig::CustomPlot *fig = customplots(*w)[0];
    EXPECT_TRUE(fig->windowTitle().startsWith("customplot")) << fig->windowTitle().toStdString();
    EXPECT_TRUE(fig->isVisible());
    const auto drawn = axesOf(*fig);
    EXPECT_EQ(drawn, (std::vector<std::tuple<int, int, int, int, bool>>{{0, 1, 0, 1, false}, {0, 1, 1, 2, true}}));
    EXPECT_EQ(test::items(*w, QStringLiteral("Folder1"), QStringLiteral("Figure")).size(), 1);

    const QString project = dir.file(QStringLiteral("custom.vlm"));
    w.dialogs->files.push_back(project);
    ASSERT_TRUE(w->saveproject());
    Window again;
    opened = 0;
    answerWizard(false, &opened);
    again->loadproject(project);
    test::settle();
    EXPECT_TRUE(again.dialogs->boxes().empty()) << again.dialogs->boxes()[0].text.toStdString();
    EXPECT_EQ(opened, 0);
    ASSERT_EQ(customplots(*again).size(), 1u);
    EXPECT_EQ(axesOf(*customplots(*again)[0]), drawn);
    EXPECT_EQ(customplots(*again)[0]->tag.at(QStringLiteral("figtype")).asString(), "customplot");
    // The canvas holds whole pixels: the size comes back to within one.
    const auto [width, height] = customplots(*again)[0]->fig()->get_size_inches();
    EXPECT_NEAR(width, fig->fig()->get_size_inches().first, 0.01);
    EXPECT_NEAR(height, fig->fig()->get_size_inches().second, 0.01);
}

// With nothing selected in the project tree (a click beside its nodes) the custom figure
// has no folder to go to: the user is told so before the wizard lays anything out.
TEST(CustomFigureRoad, WithNothingSelectedCustomPlotAsksForAFolderBeforeTheWizard)
{
    Window w;
    test::clearTree(*w);
    ASSERT_FALSE(w->vlmmodel->rootitem());
    int opened = 0;
    answerWizard(true, &opened);
    w->actionContainer.value(QStringLiteral("actioncustomplot"))->trigger();
    test::settle();
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(customplots(*w).empty());
    ASSERT_EQ(w.dialogs->boxes().size(), 1u);
    EXPECT_TRUE(w.dialogs->showed("Notice", "Select the folder that is to hold the figures first."));
    EXPECT_TRUE(test::items(*w, QStringLiteral("Folder1"), QStringLiteral("Figure")).isEmpty());
}

} // namespace
} // namespace velmora
