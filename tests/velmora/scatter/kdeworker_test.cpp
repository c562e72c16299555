// Density scatters of many points: the densities are computed off the GUI thread
// behind a progress dialog whose Cancel stops them, leaving no figure behind; the
// densities are the same as when computed directly. Labelled scatters of many groups
// are built behind such a dialog too.
#include "../app/apptest.h"

#include "velmora/apps/visualization/vlmfig/artist/kdedensity.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmscatterkde.h"
#include "velmora/apps/visualization/vlmfig/base/figure2dbase.h"
#include "velmora/apps/visualization/vlmfig/ploter/plotterprotocol.h"
#include "velmora/apps/visualization/vlmfig/ploter/scatterwithtags.h"

#include "plot/figurecanvas.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace velmora {
namespace {

using test::Window;

struct Points {
    std::vector<double> x, y;
};

Points cloud(size_t n)
{
    std::mt19937_64 gen(17);
    std::normal_distribution<double> d;
    Points p;
    for (size_t i = 0; i < n; ++i) {
        const double a = d(gen), b = d(gen);
        p.x.push_back(a);
        p.y.push_back(0.5 * a + b * 2);
    }
    return p;
}

visualization::FigureData roles(const Points &p)
{
    const VlmSeriers x{frame::ColumnInput(p.x),
                       frame::ColumnInput(QStringList{QStringLiteral("a"), QStringLiteral("X"), QStringLiteral("nA"), QString()})};
    const VlmSeriers y{frame::ColumnInput(p.y),
                       frame::ColumnInput(QStringList{QStringLiteral("b"), QStringLiteral("Y"), QStringLiteral("ms"), QString()})};
    vlmfig::RoleData r;
    r.emplace_back(QStringLiteral("X"), std::vector<VlmSeriers>{x});
    r.emplace_back(QStringLiteral("Y"), std::vector<VlmSeriers>{y});
    return r;
}

Record info() { return Record{{QStringLiteral("rootitem"), Value(QStringLiteral("Folder1"))}}; }

// Counts the progress dialogs shown while it lives.
class DialogShows : public QObject {
public:
    DialogShows() { qApp->installEventFilter(this); }
    ~DialogShows() override { qApp->removeEventFilter(this); }
    int shown = 0;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && qobject_cast<QProgressDialog *>(o)) ++shown;
        return false;
    }
};

size_t figureWidgets()
{
    size_t n = 0;
    for (QWidget *w : QApplication::allWidgets())
        if (dynamic_cast<vlmfig::Fig2DCore *>(w)) ++n;
    return n;
}

TEST(KdeProgress, CountsEveryPointKeepsTheDensitiesAndStopsWhenCancelled)
{
    const Points p = cloud(3000);
    const std::vector<double> plain = vlmfig::kdeAtPoints(p.x, p.y);
    vlmfig::KdeProgress progress;
    EXPECT_EQ(vlmfig::kdeAtPoints(p.x, p.y, &progress), plain);   // bit for bit
    EXPECT_EQ(progress.done.load(), p.x.size());
    {
        // reached through code that passes no progress
        vlmfig::KdeProgress scoped;
        const vlmfig::KdeProgressScope scope(&scoped);
        EXPECT_EQ(vlmfig::kdeAtPoints(p.x, p.y), plain);
        EXPECT_EQ(scoped.done.load(), p.x.size());
        scoped.cancel = true;
        EXPECT_THROW(vlmfig::kdeAtPoints(p.x, p.y), vlmfig::Cancelled);
    }
    EXPECT_EQ(vlmfig::KdeProgressScope::current(), nullptr);
    // bad points are refused before anything else
    progress.cancel = true;
    EXPECT_THROW(vlmfig::kdeAtPoints({1, 2}, {1, 2}, &progress), ValueError);
}

TEST(DensityWorker, CancelDrawsNothingAndLeavesNoWindowNorItem)
{
    Window w;
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
    const size_t before = figureWidgets();
    // far too many points to finish before the Cancel below
    const Points p = cloud(3000000);
    int ticks = 0;
    QPointer<QProgressDialog> seen;
    bool modal = false, cancelled = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        if (cancelled) return;
        for (QWidget *x : QApplication::allWidgets())
            if (auto *d = qobject_cast<QProgressDialog *>(x); d && d->isVisible()) seen = d;
        // a few ticks with the dialog up: the GUI thread handles events meanwhile
        if (!seen || ticks < 5) return;
        modal = seen->windowModality() == Qt::WindowModal;
        for (QPushButton *b : seen->findChildren<QPushButton *>()) {
            QTest::mouseClick(b, Qt::LeftButton);
            cancelled = true;
        }
    });
    timer.start(20);
    for (const char *figtype : {"Scatteringkde", "Scatterkdehist"}) {
        SCOPED_TRACE(figtype);
        ticks = 0, cancelled = false, seen = nullptr;
        w.dialogs->clear();
        EXPECT_EQ(w->openfigurewindow(info(), QString::fromLatin1(figtype), roles(p), QStringLiteral("2D")), nullptr);
        EXPECT_TRUE(cancelled);
        EXPECT_TRUE(modal);
        EXPECT_TRUE(w.dialogs->boxes().empty());
        test::settle();
        EXPECT_TRUE(!seen || !seen->isVisible());
        EXPECT_TRUE(test::items(*w, QStringLiteral("Folder1"), QStringLiteral("Figure")).isEmpty());
        EXPECT_EQ(figureWidgets(), before);
    }
}

// A label column whose values are all different: a series per row, built behind a
// window-modal progress dialog whose Cancel leaves no window, box or Figure item (the
// window was held until every series was built, minutes for 10^5 rows); fewer groups
// are drawn without a dialog.
TEST(LabelledSeries, ManyGroupsAreBuiltBehindAProgressDialogThatCancels)
{
    Window w;
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
    auto labelled = [](size_t n) {
        const Points p = cloud(n);
        visualization::FigureData data = roles(p);
        std::vector<double> labels(n);
        for (size_t i = 0; i < n; ++i) labels[i] = double(i) * 0.5;
        std::get<vlmfig::RoleData>(data).emplace_back(
            QStringLiteral("label"),
            std::vector<VlmSeriers>{VlmSeriers{frame::ColumnInput(labels),
                                               frame::ColumnInput(QStringList{QStringLiteral("lab"), QStringLiteral("label"), QString(), QString()})}});
        return data;
    };
    const size_t before = figureWidgets();
    QPointer<QProgressDialog> seen;
    int ticks = 0;
    bool modal = false, cancelled = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        if (cancelled) return;
        for (QWidget *x : QApplication::allWidgets())
            if (auto *d = qobject_cast<QProgressDialog *>(x); d && d->isVisible()) seen = d;
        if (!seen || ticks < 3) return;
        modal = seen->windowModality() == Qt::WindowModal;
        for (QPushButton *b : seen->findChildren<QPushButton *>()) {
            QTest::mouseClick(b, Qt::LeftButton);
            cancelled = true;
        }
    });
    timer.start(20);
    EXPECT_EQ(w->openfigurewindow(info(), QStringLiteral("Scatternlabel"), labelled(200000), QStringLiteral("2D")), nullptr);
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(w.dialogs->boxes().empty());
    test::settle();
    EXPECT_TRUE(!seen || !seen->isVisible());
    EXPECT_TRUE(test::items(*w, QStringLiteral("Folder1"), QStringLiteral("Figure")).isEmpty());
    EXPECT_EQ(figureWidgets(), before);
    timer.stop();

    // Left to run, the dialog counts the series, and the figure is not drawn while they
    // are made (each draw between them drew every series made so far: 15 s for 20000).
    for (size_t n : {300, 6000}) {
        SCOPED_TRACE(n);
        DialogShows shows;
        auto *fig = dynamic_cast<vlmfig::Fig2DCore *>(
            w->openfigurewindow(info(), QStringLiteral("Scatternlabel"), labelled(n), QStringLiteral("2D")));
        ASSERT_NE(fig, nullptr);
        EXPECT_EQ(shows.shown > 0, n >= vlmfig::kLabelDialogSeries);
        EXPECT_LE(fig->canvas()->draw_count(), 3);
        EXPECT_EQ(fig->setupio().ax_artistlist(QStringLiteral("ax0")).size(), qsizetype(n));
        EXPECT_TRUE(fig->element(QStringLiteral("ax0"), QStringLiteral("label_149.5")));
    }
}

TEST(DensityWorker, ManyPointsGiveTheDensitiesOfTheDirectComputation)
{
    Window w;
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
    struct Case {
        const char *figtype;
        size_t points;
        bool dialog;
    };
    for (const Case &c : {Case{"Scatteringkde", 300, false}, Case{"Scatteringkde", 20000, true},
                          Case{"Scatterkdehist", 20000, true}}) {
        SCOPED_TRACE(std::string(c.figtype) + " " + std::to_string(c.points));
        const Points p = cloud(c.points);
        const vlmfig::ScatterKDEDataPtr direct = vlmfig::preparedata(vlmfig::ScatterKDEData{p.x, p.y, std::nullopt, std::nullopt});
        DialogShows shows;
        w.dialogs->clear();
        auto *fig = dynamic_cast<vlmfig::Fig2DCore *>(
            w->openfigurewindow(info(), QString::fromLatin1(c.figtype), roles(p), QStringLiteral("2D")));
        ASSERT_NE(fig, nullptr);
        EXPECT_TRUE(w.dialogs->boxes().empty());
        EXPECT_EQ(shows.shown > 0, c.dialog);
        auto el = std::dynamic_pointer_cast<vlmfig::VlmScatterKDE>(fig->element("ax0", "sckde0"));
        ASSERT_TRUE(el);
        EXPECT_EQ(el->data()->x, direct->x);
        EXPECT_EQ(el->data()->color, direct->color);
    }
    EXPECT_EQ(test::items(*w, QStringLiteral("Folder1"), QStringLiteral("Figure")).size(), 3);
}

} // namespace
} // namespace velmora
