// The legend of a figure window follows the elements it lists: an edit in the line
// dialog shows at once (texts and handles), in every export, after adding and
// deleting elements, and a reopened figure lists what it listed when it was saved;
// reference lines and spans never enter it.
#include "elementfixture.h"

#include "velmora/apps/visualization/figureeditwidget/artistsetter/lineconfig.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/artistparmsetter.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/colorbutton.h"
#include "velmora/apps/visualization/vlmfig/artist/linekinds.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"

#include "plot/colors.h"
#include "plot/figurecanvas.h"
#include "plot/legend.h"
#include "plot/lines.h"
#include "plot/text.h"

#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace velmora::vlmfig::test {
namespace {

using figureeditwidget::ArtistParmSetter;

// The entry texts, "|"-joined.
std::string legendTexts(plot::Axes *ax)
{
    QStringList out;
    if (const plot::Legend *lg = ax->get_legend())
        for (const plot::Text *t : lg->get_texts()) out << t->get_text();
    return out.join(u'|').toStdString();
}

// The line drawn as the handle of a legend entry.
const plot::Line2D *handleLine(plot::Axes *ax, size_t entry)
{
    const plot::Legend *lg = ax->get_legend();
    if (!lg) return nullptr;
    for (plot::Artist *a : lg->legend_handles(entry))
        if (auto *l = dynamic_cast<const plot::Line2D *>(a); l && l->get_linestyle() != QLatin1String("None"))
            return l;
    return nullptr;
}

struct LegendFollows : ::testing::Test {
    void SetUp() override
    {
        registerlinekinds(artistobj());
        for (const char *n : {"line0", "line1"}) {
            auto el = std::make_shared<VlmLine2d>(n, makeXYData({0, 1, 2}, {1, 3, 2}), ax0);
            el->create();
            w->addartist(ax0, el);
        }
        // Reference overlays carry their names as labels; the legend leaves them out.
        w->addinfline(Record{{"linetype", "VLine"}, {"pos", 1.0}, {"min", 0.0}, {"max", 1.0}}, QStringLiteral("ax0"));
        w->addinfspan(Record{{"spantype", "vspan"}, {"xmin", 0.2}, {"xmax", 0.4}, {"ymin", 0.0}, {"ymax", 1.0}},
                      QStringLiteral("ax0"));
        w->setupio().addaxparm(ax0);
        Record rec = w->setupio().get_axparm(ax0);
        rec["faceparm"].record().insert("lengedShow", true);
        rec["faceparm"].record().insert("lgncol", 2);
        w->setupio().axsetter(rec, "ax0");
    }

    // Edits line0 in its settings dialog (opened from the tree) and applies.
    void editLine0(const QString &label, const QString &color, double width)
    {
        w->expandall();
        QTreeWidgetItem *item = w->mapobjtoitem("ax0", "line0");
        ASSERT_TRUE(item);
        w->figtree->setCurrentItem(item);
        const QRect r = w->figtree->visualItemRect(item);
        QTest::mouseClick(w->figtree->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(w->figtree->viewport(), Qt::LeftButton, {}, r.center());
        auto *d = w->findChild<ArtistParmSetter *>();
        ASSERT_TRUE(d);
        auto *editor = qobject_cast<figureeditwidget::LineEditor *>(d->setwidget);
        ASSERT_TRUE(editor);
        editor->rows->linelabeledit->selectAll();
        QTest::keyClicks(editor->rows->linelabeledit, label);
        editor->rows->linecolor->setColor(color);
        editor->rows->linewidth->setValue(width);
        QTest::mouseClick(d->bt_ok, Qt::LeftButton);
    }

    WindowGuard w{emptyFigure("legend")};
    plot::Axes *ax0 = w->setupio().axes("ax0");
    velmora::test::TempDir dir;
};

TEST_F(LegendFollows, AnEditShowsAtOnceAndInEveryExport)
{
    EXPECT_EQ(legendTexts(ax0), "line0|line1");
    editLine0("Current", "#ff0000ff", 4);
    // At once, before any draw.
    EXPECT_EQ(legendTexts(ax0), "Current|line1");
    const plot::Line2D *h = handleLine(ax0, 0);
    ASSERT_TRUE(h);
    EXPECT_EQ(plot::to_hex(h->get_color(), true), "#ff0000ff");
    EXPECT_DOUBLE_EQ(h->get_linewidth(), 4);
    // The legend's settings stay.
    EXPECT_EQ(ax0->get_legend()->get_ncols(), 2);
    EXPECT_TRUE(ax0->get_legend()->get_draggable());

    // Exported images carry the legend as it is now.
    for (const char *ext : {"svg", "pdf", "png"}) {
        const QString path = dir.file(QStringLiteral("legend.") + QLatin1String(ext));
        w->savefigure(Record{{"fname", path}, {"dpi", 72}, {"transparent", false}});
        ASSERT_TRUE(QFile::exists(path)) << ext;
    }
    QFile svg(dir.file("legend.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    const QByteArray text = svg.readAll();
    EXPECT_TRUE(text.contains(">Current<"));
    EXPECT_FALSE(text.contains(">line0<"));
    EXPECT_FALSE(text.contains(">infline1<"));

    // A canvas draw changes nothing of it.
    w->canvas()->draw();
    EXPECT_EQ(legendTexts(ax0), "Current|line1");
}

TEST_F(LegendFollows, AddedAndDeletedElementsComeAndGo)
{
    auto el = std::make_shared<VlmLine2d>("line2", makeXYData({0, 1}, {0, 1}), ax0);
    el->create();
    w->addartist(ax0, el);
    EXPECT_EQ(legendTexts(ax0), "line0|line1|line2");
    w->deleteartist("ax0", "line1");
    EXPECT_EQ(legendTexts(ax0), "line0|line2");
    w->addinfline(Record{{"linetype", "HLine"}, {"pos", 2.0}, {"min", 0.0}, {"max", 1.0}}, QStringLiteral("ax0"));
    EXPECT_EQ(legendTexts(ax0), "line0|line2");
}

TEST_F(LegendFollows, AReopenedFigureListsWhatItListedBeforeSaving)
{
    editLine0("Current", "#ff0000ff", 4);
    const std::string before = legendTexts(ax0);
    ASSERT_EQ(before, "Current|line1");
    WindowGuard b(roundTrip(*w, dir));
    plot::Axes *back = b->setupio().axes("ax0");
    ASSERT_TRUE(back);
    EXPECT_EQ(legendTexts(back), before);
    b->canvas()->draw();
    EXPECT_EQ(legendTexts(back), before);
    const plot::Line2D *h = handleLine(back, 0);
    ASSERT_TRUE(h);
    EXPECT_EQ(plot::to_hex(h->get_color(), true), "#ff0000ff");
    EXPECT_EQ(back->get_legend()->get_ncols(), 2);
}

} // namespace
} // namespace velmora::vlmfig::test
