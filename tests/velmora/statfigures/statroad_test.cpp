// The distribution figure from a table selection through the real windows: a CSV file
// imported and opened, the plot action triggered and its settings dialog answered, the
// project saved and reopened with the figure drawn again without the dialog.
#include "../app/apptest.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/statdispconfig.h"
#include "velmora/apps/visualization/snsfig/ploter/statdischart.h"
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

std::vector<snsfig::Displot *> displots(Velmora &w)
{
    std::vector<snsfig::Displot *> out;
    for (DocumentWindow *doc : w.windows().windows())
        if (auto *d = dynamic_cast<snsfig::Displot *>(doc)) out.push_back(d);
    return out;
}

TEST(StatFigureRoad, DistributionFigureFromATableSavedAndReopened)
{
    test::TempDir dir;
    Window w;
    QString csv = QStringLiteral("current,dwell,pore\n");
    for (int i = 0; i < 40; ++i)
        csv += QStringLiteral("%1,%2,%3\n").arg(-40 - 10 * std::sin(i * 0.3)).arg(0.5 + (i % 7) * 0.2).arg(i % 2 ? "a" : "b");
    test::selectTree(*w, QStringLiteral("Folder1"), QStringLiteral("Table"));
    w->importResult(test::writeFile(dir, QStringLiteral("events.csv"), csv.toUtf8()));
    const QStringList tables = test::items(*w, QStringLiteral("Folder1"), QStringLiteral("Table"));
    ASSERT_EQ(tables.size(), 1);
    const ItemPath path{QStringLiteral("Folder1"), QStringLiteral("Table"), tables[0], std::nullopt};
    w->openItemWindow(path);
    auto *table = dynamic_cast<VlmTablePanel *>(w->windows().window(path));
    ASSERT_NE(table, nullptr);
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));

    // Cancelling the dialog leaves no window and no figure item.
    QTimer::singleShot(0, [] {
        if (auto *d = qobject_cast<figureeditwidget::SNSDISEditer *>(QApplication::activeModalWidget())) d->reject();
    });
    w->actionContainer.value(QStringLiteral("actionsnsdisp"))->trigger();
    test::settle();
    EXPECT_TRUE(displots(*w).empty());
    EXPECT_TRUE(test::items(*w, QStringLiteral("Folder1"), QStringLiteral("Figure")).isEmpty());

    w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(table));
    QTimer::singleShot(0, [] {
        if (auto *d = qobject_cast<figureeditwidget::SNSDISEditer *>(QApplication::activeModalWidget())) {
            d->combox_hue->setCurrentText(QStringLiteral("pore"));
            d->checkBox_rugshow->setChecked(true);
            d->buttonBox->button(QDialogButtonBox::Ok)->click();
        }
    });
    w.dialogs->clear();
    w->actionContainer.value(QStringLiteral("actionsnsdisp"))->trigger();
    test::settle();
    ASSERT_TRUE(w.dialogs->boxes().empty()) << w.dialogs->boxes()[0].text.toStdString();
    ASSERT_EQ(displots(*w).size(), 1u);
    snsfig::Displot *fig = displots(*w)[0];
    EXPECT_TRUE(fig->windowTitle().startsWith("displot")) << fig->windowTitle().toStdString();
    EXPECT_TRUE(fig->isVisible());
    const Value options = fig->drawparm;
    EXPECT_EQ(options.toRecord().at("x").asString(), "current");
    EXPECT_EQ(options.toRecord().at("hue").asString(), "pore");
    EXPECT_EQ(test::items(*w, QStringLiteral("Folder1"), QStringLiteral("Figure")).size(), 1);

    const QString project = dir.file(QStringLiteral("dist.vlm"));
    w.dialogs->files.push_back(project);
    w.dialogs->clear();
    ASSERT_TRUE(w->saveproject());
    // No dialog opens while the project is read.
    const snsfig::Displot::Ask saved = snsfig::Displot::askOptions();
    int asked = 0;
    snsfig::Displot::askOptions() = [&asked](QWidget *, const Record &) {
        ++asked;
        return std::optional<Record>();
    };
    Window again;
    again->loadproject(project);
    snsfig::Displot::askOptions() = saved;
    EXPECT_TRUE(again.dialogs->boxes().empty()) << again.dialogs->boxes()[0].text.toStdString();
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(displots(*again).size(), 1u);
    EXPECT_EQ(displots(*again)[0]->drawparm, options);
    EXPECT_EQ(displots(*again)[0]->axs.size(), fig->axs.size());
}

} // namespace
} // namespace velmora
