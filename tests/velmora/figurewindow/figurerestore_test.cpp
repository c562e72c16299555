// A figure of a project edited the ways a user edits one (axis scale and limits,
// labels and title in Chinese, the legend, a twin axes, a note and a reference line),
// saved and opened again in a new main window: it holds and shows what it held and
// showed, also after a second save and under an odd name.
#include "figfixture.h"

#include "../app/apptest.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"
#include "velmora/widget/windowregistry.h"

#include "plot/axes.h"
#include "plot/legend.h"
#include "plot/text.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::vlmfig;
using velmora::test::Window;

namespace {

// Builds the figure under test: two axes side by side with a curve each, then edits to ax0 through
// the setup records. The window is filed in the project at the end, so a save includes it.
Fig2DCore *editedFigure(Velmora &v, const QString &name)
{
    auto *w = new Fig2DCore;
    w->tag.insert(QStringLiteral("figtype"), QStringLiteral("Line"));
    w->setWindowTitle(name);
    w->setgrid(1, 2);
    // The last four arguments are row and column ranges with the end left out: ax0 spans columns 0
    // to 1, ax1 columns 1 to 2.
    for (int c = 0; c < 2; ++c) {
        plot::Axes *ax = w->addsubplot(QStringLiteral("ax%1").arg(c), 0, 1, c, c + 1);
        auto curve = std::make_shared<VlmLine2d>("line0", makeXYData({0, 1, 2, 3}, {1, 3, 2, 9}), ax);
        curve->create();
        w->addartist(ax, curve);
        // The whole record is read, changed in two places and set again, so the curve's other
        // parameters keep their values.
        Record parm = curve->plotparm();
        parm.insert("linecolor", "#00aa00ff");
        parm.insert("linelabel", QStringLiteral("孔 %1").arg(c));
        curve->setPlotparm(parm);
    }
    w->resize(900, 600);
    w->show();
    // addtwinax is given no axes name, so ax0 has to be the tree's current item before the call.
    w->figtree->setCurrentItem(w->mapobjtoitem(QStringLiteral("ax0")));
    w->addtwinax("x");
    FigureSetupRw &io = w->setupio();
    for (const auto &[n, ax] : io.axs()) io.addaxparm(ax);
    // The nested records are copies: each one must be inserted back into parm, and the axes change
    // only when axsetter applies it.
    Record parm = io.get_axparm(io.axes("ax0"));
    Record face = parm.at("faceparm").toRecord();
    face.insert("title", QStringLiteral("电流 标题"));
    face.insert("lengedShow", true);
    parm.insert("faceparm", face);
    Record y = parm.at("yaxisparm").toRecord();
    y.insert("ylocator", "LogLocator");
    // A log axis needs limits above zero; 0.5 to 20 also leaves room around the curve's values of
    // 1 to 9.
    y.insert("ylim", List{0.5, 20.0});
    y.insert("ylabel", QStringLiteral("电流 (pA)"));
    parm.insert("yaxisparm", y);
    Record x = parm.at("xaxisparm").toRecord();
    x.insert("xlim", List{-1.0, 4.0});
    x.insert("xlabel", QStringLiteral("时间 (s)"));
    parm.insert("xaxisparm", x);
    io.axsetter(parm, "ax0");
    w->addtext(Record{{"model", "annotation"},
                      {"value", Record{{"text", QStringLiteral("峰 Peak")}, {"xy", List{0.25, 0.7}}, {"color", "red"}}}},
               QStringLiteral("ax0"));
    w->addinfline(Record{{"linetype", "HLine"}, {"pos", 2.0}, {"min", 0.0}, {"max", 1.0}, {"color", "C3"}},
                  QStringLiteral("ax0"));
    auto record = std::make_shared<FigureItem>();
    record->figtype = "Line";
    record->figDM = "2D";
    // The item's name can differ from the one asked for, so the path below uses the returned one.
    const QString item = v.vlmmodel->addFigureItem(record, name);
    v.openFigureWindow(w, ItemPath{*v.vlmmodel->rootitem(), "Figure", item, std::nullopt});
    velmora::test::settle();
    w->canvas()->draw();
    return w;
}

// Puts the state of each axes and its artists into one text, so that two figures compare as
// strings and a mismatch can be read in the failure message.
std::string describe(Fig2DCore &f)
{
    QStringList out;
    for (const auto &[n, ax] : f.setupio().axs()) {
        const auto xl = ax->get_xlim();
        const auto yl = ax->get_ylim();
        // Each arg call fills the lowest numbers still open, so the calls must follow the
        // placeholders' order. Limits print with six significant digits, and a legend that is
        // present gives legend=1.
        out << QStringLiteral("%1 x[%2,%3] y[%4,%5] %6 %7 '%8' '%9' '%10' legend=%11")
                   .arg(n)
                   .arg(xl.first).arg(xl.second).arg(yl.first).arg(yl.second)
                   .arg(ax->get_xscale(), ax->get_yscale(), ax->get_title(), ax->get_xlabel(), ax->get_ylabel())
                   .arg(ax->get_legend() != nullptr);
        for (const QString &e : f.setupio().ax_artistlist(n))
            out << QStringLiteral("  %1 %2").arg(e, Value(f.element(n, e)->plotparm()).repr());
    }
    // Only the number of texts is compared here; a changed wording or position has to show in the
    // picture.
    out << QStringLiteral("texts %1").arg(f.setupio().text().size());
    return out.join(u'\n').toStdString();
}

// Draws first so the file holds the current state, then reads the file back; PNG is lossless, so
// pixels can be compared exactly.
QImage rendered(Fig2DCore &f, const QString &path)
{
    f.canvas()->draw();
    f.savefig(path, 100, false);
    return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST(FigureRestore, AnEditedFigureComesBackAsItWasShown)
{
    velmora::test::TempDir dir;
    const QString path = dir.file("restore.vlm");
    const QString name = QStringLiteral("图 1 a/b:c");
    Window w;
    w->window()->show();
    Fig2DCore *f = editedFigure(*w, name);
    const QString title = f->windowTitle();   // the item's name: no "/" or ":" in it
    const std::string before = describe(*f);
    // Proves that the edits took effect; without it, a figure that ignored them would still match
    // its restored copy.
    ASSERT_NE(before.find("linear log '电流 标题' '时间 (s)' '电流 (pA)' legend=1"), std::string::npos) << before;
    const QImage picture = rendered(*f, dir.file("before.png"));
    w.dialogs->files.push_back(path);
    ASSERT_TRUE(w->saveproject());
    ASSERT_TRUE(w->saveproject());   // a second save in place
    Window again;
    again->loadproject(path);
    velmora::test::settle();
    EXPECT_TRUE(again.dialogs->boxes().empty()) << again.dialogs->boxes()[0].text.toStdString();
    std::vector<Fig2DCore *> figs;
    for (DocumentWindow *doc : again->windows().windows())
        if (auto *fig = dynamic_cast<Fig2DCore *>(doc)) figs.push_back(fig);
    ASSERT_EQ(figs.size(), 1u);
    EXPECT_EQ(figs[0]->windowTitle(), title);
    EXPECT_EQ(describe(*figs[0]), before);
    const QImage back = rendered(*figs[0], dir.file("after.png"));
    // The loop below takes its bounds from one picture and indexes both, so the sizes must agree
    // first.
    ASSERT_EQ(back.size(), picture.size());
    int differing = 0;
    for (int yy = 0; yy < back.height(); ++yy)
        for (int xx = 0; xx < back.width(); ++xx) differing += back.pixel(xx, yy) != picture.pixel(xx, yy);
    EXPECT_EQ(differing, 0);
}
