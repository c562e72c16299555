// A figure drawn from a table selection, saved with the project and reopened, draws
// pixel for pixel what it drew first.
#include "../app/tableroad.h"

#include "velmora/apps/visualization/vlmfig/base/figuredocument.h"
#include "velmora/widget/tablewidget/vlmtablepanel.h"
#include "velmora/widget/tablewidget/vlmtableviews.h"

#include "plot/figure.h"
#include "plot/figurecanvas.h"

#include <QApplication>
#include <QMdiArea>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace velmora {
namespace {
using test::Window;

// Every figure window, 2-D or not.
std::vector<vlmfig::FigureDocument *> figureDocuments(Velmora &w)
{
    // The windows keep the order of the window list; the test checks the count before it uses
    // entry 0.
    std::vector<vlmfig::FigureDocument *> out;
    for (DocumentWindow *doc : w.windows().windows())
        if (doc->widgettype() == u"figure") out.push_back(dynamic_cast<vlmfig::FigureDocument *>(doc));
    return out;
}
// The figure of the window as it draws at the window's size.
QImage shot(vlmfig::FigureDocument *fig)
{
    // A window without a canvas gives a null image. The test rejects that for the first picture,
    // and for the second the differing sizes make differing() return -1.
    auto *c = fig->findChild<plot::FigureCanvas *>();
    if (!c) return QImage();
    // Repainting and handling the events first lets the canvas bring its figure up to date before
    // the image is rendered from the figure itself.
    c->repaint();
    QApplication::processEvents();
    return c->figure()->render_image();
}

// These are compared by address, not by text, so a case must name one of these constants; another
// "lines" literal might not match.
const char *const kLines = "lines";   // t, a, b and their error columns, roles given
const char *const kGrid = "grid";     // a matrix of ten columns, no roles

// Any table other than kLines gets the matrix. In the lines table, b is raised by 2 to lie between
// 1 and 3, ea cycles through 0.05, 0.06, 0.07 and eb stays at 0.1. The column order matters, as
// the test sets roles by index.
QString tableText(const char *table)
{
    if (table == kLines) {
        QString csv = QStringLiteral("t,a,b,ea,eb\n");
        for (int i = 0; i < 40; ++i)
            csv += QStringLiteral("%1,%2,%3,%4,%5\n")
                       .arg(i * 0.1)
                       .arg(std::sin(i * 0.3))
                       .arg(std::cos(i * 0.2) + 2)
                       .arg(0.05 + 0.01 * (i % 3))
                       .arg(0.1);
        return csv;
    }
    QString csv = QStringLiteral("c0,c1,c2,c3,c4,c5,c6,c7,c8,c9\n");
    for (int i = 0; i < 20; ++i) {
        QStringList row;
        for (int j = 0; j < 10; ++j) row << QString::number(std::sin(i * 0.3) * std::cos(j * 0.5) * 10 + j * 0.1);
        csv += row.join(u',') + u'\n';
    }
    return csv;
}

// The pixels in which two pictures of one size differ.
long differing(const QImage &a, const QImage &b)
{
    // -1 keeps a size mismatch from passing as zero differences. Two null images would count as
    // equal, which is why the test checks the first one for null.
    if (a.size() != b.size()) return -1;
    long n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++n;
    return n;
}

// The action is a key of actionContainer and must start with "action", because the test name is
// cut from it.
struct SameCase {
    const char *action;
    const char *table;
};

class ReopenedFigure : public ::testing::TestWithParam<SameCase> {};

// Draws the figure in one main window, saves the project and loads it into a second, so the second
// picture can come only from what the project file holds.
TEST_P(ReopenedFigure, DrawsWhatItDrewFirst)
{
    const SameCase &c = GetParam();
    test::TempDir dir;
    Window w;
    VlmTablePanel *table = test::importAndOpenTable(*w, dir, QStringLiteral("signals.csv"), tableText(c.table));
    ASSERT_NE(table, nullptr);
    w->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->window()));
    if (c.table == kLines) {
        test::setRole(*table, {0}, QStringLiteral("X"));
        test::setRole(*table, {1, 2}, QStringLiteral("Y"));
        test::setRole(*table, {3, 4}, QStringLiteral("yerr"));
    }
    // Selects every column, 0 to colcount() - 1, after the roles are set.
    std::vector<int> all(static_cast<size_t>(table->currentsheet().colcount()));
    std::iota(all.begin(), all.end(), 0);
    test::selectColumns(*table, all);
    // The table's window is made the active one before the trigger, so that the action finds the
    // selection there.
    w->mdiMain->setActiveSubWindow(w->windows().subWindowOf(table));
    // Cleared so that the check below sees only boxes raised by this action.
    w.dialogs->clear();
    w->actionContainer.value(QString::fromLatin1(c.action))->trigger();
    test::settle();
    ASSERT_TRUE(w.dialogs->boxes().empty()) << w.dialogs->boxes()[0].text.toStdString();
    const std::vector<vlmfig::FigureDocument *> drawn = figureDocuments(*w);
    ASSERT_EQ(drawn.size(), 1u);
    const QImage first = shot(drawn[0]);
    ASSERT_FALSE(first.isNull());

    const QString project = dir.file(QStringLiteral("same.vlm"));
    // The file name is queued before saveproject(), which takes it as the answer to its file
    // question.
    w.dialogs->files.push_back(project);
    ASSERT_TRUE(w->saveproject());
    Window again;
    again->window()->show();
    again->loadproject(project);
    test::settle();
    ASSERT_TRUE(again.dialogs->boxes().empty()) << again.dialogs->boxes()[0].text.toStdString();
    const std::vector<vlmfig::FigureDocument *> reopened = figureDocuments(*again);
    ASSERT_EQ(reopened.size(), 1u);
    EXPECT_EQ(differing(first, shot(reopened[0])), 0);
}

INSTANTIATE_TEST_SUITE_P(FigureRoad, ReopenedFigure,
                         ::testing::Values(SameCase{"actionStackChart", kLines}, SameCase{"actionKdeChart", kGrid}),
                         [](const ::testing::TestParamInfo<SameCase> &info) {
                             // Adding 6 skips the "action" prefix, so "actionStackChart" with
                             // kLines becomes "StackChart_lines". The result must be unique and
                             // hold only letters, digits and underscores.
                             return std::string(info.param.action + 6) + "_" + info.param.table;
                         });

} // namespace
} // namespace velmora
