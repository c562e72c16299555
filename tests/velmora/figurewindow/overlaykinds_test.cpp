// The overlay kinds as the window and the figure file know them: the figure text's kind
// and pick, the infinite line's name, look, pick and drags, and which of them ask the
// canvas for redraws themselves (none: the window redraws once per change).
#include "figfixture.h"

#include "velmora/apps/visualization/vlmfig/base/artistobj.h"
#include "velmora/apps/visualization/vlmfig/figureobjsets.h"

#include "h5/h5.h"
#include "plot/colors.h"
#include "plot/lines.h"
#include "plot/patches.h"
#include "plot/text.h"

#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::vlmfig;
using namespace velmora::vlmfig::test;

namespace {

Record figureText(double fx, double fy, const QString &text)
{
    Record r = noteRecord(fx, fy, text);
    r.insert(QStringLiteral("model"), QStringLiteral("text"));
    return r;
}

// A figure of one axes whose redraw requests are counted.
struct CountedFigure {
    CountedFigure()
    {
        fig.set_draw_idle_callback([this] { ++requests; });
        ax = fig.add_subplot();
        ax->set_xlim(0, 10);
        ax->set_ylim(0, 10);
    }
    plot::Figure fig;
    plot::Axes *ax = nullptr;
    int requests = 0;
};

} // namespace

TEST(OverlayKinds, AFigureTextIsOfTheKindTheFactoryKnowsIsPickedWithin15PointsAndNeverRedraws)
{
    CountedFigure f;
    VlmFigureText text(QStringLiteral("text0"), &f.fig, figureText(0.2, 0.8, "Title"));
    EXPECT_EQ(text.artisttype(), "FigText");
    EXPECT_EQ(ArtistSets::member(QStringLiteral("VlmFigureText")).key, text.artisttype());
    text.plot();
    ASSERT_NE(text.drawn(), nullptr);
    EXPECT_EQ(text.drawn()->get_picker(), Value(15));
    text.updatepos({}, plot::Point{0.4, 0.6});
    EXPECT_TRUE(text.updatetext(QStringLiteral("Moved")));
    EXPECT_EQ(text.plotparm().at("value").toRecord().at("xy"), (List{0.4, 0.6}));
    text.remove();
    EXPECT_EQ(f.requests, 0);
    EXPECT_EQ(text.copy(f.ax), nullptr);

    // The window redraws for it: a text added from the canvas is on screen at once.
    FigureGuard w(newFigure());
    w->canvas()->draw();
    const int before = w->canvas()->draw_count();
    w->addtext(figureText(0.5, 0.5, "Shown"));
    QTest::qWait(50);
    EXPECT_EQ(w->canvas()->draw_count(), before + 1);
}

TEST(OverlayKinds, AnInfiniteLineIsNamedRedUnclippedAndPickedWithin5Points)
{
    EXPECT_EQ(VlmInfLine().name(), "infine0");
    const Record kinds[] = {
        {{"linetype", "VLine"}, {"pos", 2.0}, {"min", 0.0}, {"max", 1.0}},
        {{"linetype", "HLine"}, {"pos", 3.0}, {"min", 0.25}, {"max", 0.75}},
        {{"linetype", "slopeline"}, {"tansform", "data"}, {"by", "coord"}, {"xy1", List{1.0, 1.0}}, {"xy2", List{4.0, 2.0}}},
        {{"linetype", "slopeline"}, {"tansform", "data"}, {"by", "slope"}, {"xy1", List{1.0, 1.0}}, {"slope", 2.0}},
        {{"linetype", "slopeline"}, {"tansform", "axes"}, {"by", "slope"}, {"xy1", List{0.5, 0.5}}, {"slope", 1.0}},
    };
    for (const Record &parm : kinds) {
        SCOPED_TRACE(parm.repr().toStdString());
        CountedFigure f;
        VlmInfLine line(QStringLiteral("infline1"), f.ax, parm);
        ASSERT_NO_THROW(line.plot());
        auto *drawn = dynamic_cast<plot::Line2D *>(line.drawn());
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(plot::to_hex(plot::to_rgba(drawn->get_color()), true), "#ff0000ff");
        EXPECT_FALSE(drawn->get_clip_on());
        EXPECT_EQ(drawn->get_picker(), Value(5));
        EXPECT_EQ(drawn->attrs().value("vlmlabel").asString(), "infline1");
        EXPECT_EQ(f.requests, 0);
    }

    // A slope line in axes fraction passes through the middle of the axes whatever its
    // limits are.
    CountedFigure f;
    VlmInfLine line(QStringLiteral("infline1"), f.ax, kinds[4]);
    line.plot();
    f.ax->set_xlim(-100, 300);
    const plot::Point middle = f.ax->transAxes()->transform(plot::Point{0.5, 0.5});
    EXPECT_TRUE(line.drawn()->contains(plot::MouseEventInfo{middle.x, middle.y}));
}

// A drag moves the first point of a slope line: a line through two points turns about
// its second one, a line in axes fraction follows the pointer in axes fraction; the
// element asks for no redraw, the window for one per move.
TEST(OverlayKinds, ASlopeLineDraggedMovesItsFirstPointOnly)
{
    FigureGuard w(newFigure());
    plot::Axes *ax = w->setupio().axes("ax0");
    ax->set_xlim(0, 10);
    ax->set_ylim(0, 10);
    const QString coord = w->addinfline(Record{{"linetype", "slopeline"}, {"tansform", "data"}, {"by", "coord"},
                                               {"xy1", List{2.0, 2.0}}, {"xy2", List{8.0, 8.0}}},
                                        QStringLiteral("ax0"));
    w->canvas()->draw();
    drag(w->canvas(), atData(*w, ax, 2.0, 2.0), atData(*w, ax, 2.0, 6.0));
    const Record moved = w->element("ax0", coord)->plotparm();
    EXPECT_EQ(moved.at("xy2").toList(), (List{8.0, 8.0}));
    const List xy1 = moved.at("xy1").toList();
    EXPECT_NEAR(xy1[0].toDouble(), 2.0, 0.1);
    EXPECT_NEAR(xy1[1].toDouble(), 6.0, 0.1);
    auto *drawn = dynamic_cast<plot::AxLine *>(w->element("ax0", coord)->drawn());
    ASSERT_NE(drawn, nullptr);
    EXPECT_NEAR(drawn->get_xy1().y, 6.0, 0.1);
    w->deleteartist(QStringLiteral("ax0"), coord);

    const QString frac = w->addinfline(Record{{"linetype", "slopeline"}, {"tansform", "axes"}, {"by", "slope"},
                                              {"xy1", List{0.5, 0.5}}, {"slope", 0.0}},
                                       QStringLiteral("ax0"));
    w->canvas()->draw();
    const plot::Point from = ax->transAxes()->transform(plot::Point{0.3, 0.5});
    const plot::Point to = ax->transAxes()->transform(plot::Point{0.3, 0.8});
    drag(w->canvas(), at(*w, from.x, from.y), at(*w, to.x, to.y));
    const List fxy = w->element("ax0", frac)->plotparm().at("xy1").toList();
    EXPECT_NEAR(fxy[0].toDouble(), 0.3, 0.02);
    EXPECT_NEAR(fxy[1].toDouble(), 0.8, 0.02);

    // The element itself asks for nothing while it is dragged.
    CountedFigure f;
    VlmInfLine vline(QStringLiteral("infline1"), f.ax, Record{{"linetype", "VLine"}, {"pos", 2.0}, {"min", 0.0}, {"max", 1.0}});
    vline.plot();
    vline.updatepos(plot::Point{5.0, 5.0}, plot::Point{0.5, 0.5});
    EXPECT_EQ(vline.plotparm().at("pos"), Value(5.0));
    EXPECT_EQ(f.requests, 0);
}

// A span dragged keeps the axes' view: its corners move on the band it drew, which
// takes no part in the autoscaled limits, so a band taken towards the edge of an axes
// whose limits follow its data does not push them outwards at every move.
TEST(OverlayKinds, ASpanDraggedMovesItsCornersAndLeavesTheAutoscaledLimits)
{
    FigureGuard w(newFigure());
    plot::Axes *ax = w->setupio().axes("ax0");   // limits following its line, 0 to 3 in x
    const struct {
        const char *type;
        double lo, hi;
    } spans[] = {{"vspan", 1.0, 1.5}, {"hspan", 2.0, 3.0}};
    for (const auto &s : spans) {
        SCOPED_TRACE(s.type);
        const bool vertical = QLatin1String(s.type) == u"vspan";
        const QString lo = vertical ? "xmin" : "ymin", hi = vertical ? "xmax" : "ymax";
        const QString name = w->addinfspan(Record{{"spantype", s.type}, {lo, s.lo}, {hi, s.hi},
                                                  {vertical ? "ymin" : "xmin", 0.0}, {vertical ? "ymax" : "xmax", 1.0}},
                                           QStringLiteral("ax0"));
        w->canvas()->draw();
        const auto xlim = ax->get_xlim(), ylim = ax->get_ylim();
        const plot::Artist *band = w->element("ax0", name)->drawn();
        for (int k = 0; k < 3; ++k) {
            const Record r = w->element("ax0", name)->plotparm();
            const double c = (r.at(lo).toDouble() + r.at(hi).toDouble()) / 2;
            // From the band's middle to 1 % inside the far edge of the view.
            const QPoint from = vertical ? atData(*w, ax, c, 4.0) : atData(*w, ax, 1.5, c);
            const QPoint to = vertical ? atData(*w, ax, xlim.second - (xlim.second - xlim.first) / 100, 4.0)
                                       : atData(*w, ax, 1.5, ylim.second - (ylim.second - ylim.first) / 100);
            drag(w->canvas(), from, to);
            w->canvas()->draw();
            EXPECT_EQ(ax->get_xlim(), xlim) << k;
            EXPECT_EQ(ax->get_ylim(), ylim) << k;
        }
        const VlmArtistPtr el = w->element("ax0", name);
        EXPECT_EQ(el->drawn(), band);
        const Record r = el->plotparm();
        const double edge = vertical ? xlim.second : ylim.second;
        EXPECT_NEAR((r.at(lo).toDouble() + r.at(hi).toDouble()) / 2, edge, (edge - (vertical ? xlim.first : ylim.first)) * 0.03);
        EXPECT_NEAR(r.at(hi).toDouble() - r.at(lo).toDouble(), s.hi - s.lo, 1e-9);
        // The corners the band shows are the record's.
        const auto *poly = dynamic_cast<const plot::Polygon *>(band);
        ASSERT_NE(poly, nullptr);
        const std::vector<plot::Point> &xy = poly->get_xy();
        EXPECT_DOUBLE_EQ(vertical ? xy[0].x : xy[0].y, r.at(lo).toDouble());
        EXPECT_DOUBLE_EQ(vertical ? xy[2].x : xy[2].y, r.at(hi).toDouble());
        w->deleteartist(QStringLiteral("ax0"), name);
    }

    // The element moves its band in place and asks for one idle redraw per move.
    CountedFigure f;
    VlmInfSpan span(QStringLiteral("infspan1"), f.ax, Record{{"spantype", "vspan"}, {"xmin", 2.0}, {"xmax", 4.0}, {"ymin", 0.0}, {"ymax", 1.0}});
    span.plot();
    const int before = f.requests;
    const plot::Artist *drawn = span.drawn();
    span.updatepos(plot::Point{10.0, 7.0}, plot::Point{0.5, 0.5});
    EXPECT_EQ(span.drawn(), drawn);
    const auto *poly = dynamic_cast<const plot::Polygon *>(drawn);
    ASSERT_NE(poly, nullptr);
    const std::vector<plot::Point> corners{{9, 0}, {9, 1}, {11, 1}, {11, 0}};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        EXPECT_DOUBLE_EQ(poly->get_xy()[i].x, corners[i].x) << i;
        EXPECT_DOUBLE_EQ(poly->get_xy()[i].y, corners[i].y) << i;
    }
    EXPECT_EQ(span.plotparm().at("xmin"), Value(9.0));
    EXPECT_EQ(span.plotparm().at("xmax"), Value(11.0));
    EXPECT_EQ(f.requests, before + 1);
}

// On a logarithmic axis a dragged band keeps the width it shows (the ratio of its ends)
// and stays centred under the pointer on the scale; halving its width in data units put
// its lower end below zero, and the band then ran out to the edge of the axes.
TEST(OverlayKinds, ASpanDraggedOnALogarithmicAxisKeepsTheWidthItShows)
{
    const struct {
        const char *type;
        double lo, hi, to, newlo, newhi;
    } cases[] = {
        {"vspan", 10.0, 100.0, 20.0, 20.0 / std::sqrt(10.0), 20.0 * std::sqrt(10.0)},
        {"hspan", 1e-3, 1e-1, 2.0, 0.2, 20.0},
        {"vspan", 300.0, 400.0, 1.0, 1.0 / std::sqrt(4.0 / 3.0), std::sqrt(4.0 / 3.0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString("%1 %2..%3 to %4").arg(c.type).arg(c.lo).arg(c.hi).arg(c.to).toStdString());
        CountedFigure f;
        const bool vertical = QLatin1String(c.type) == u"vspan";
        if (vertical) f.ax->set_xscale("log");
        else f.ax->set_yscale("log");
        if (vertical) f.ax->set_xlim(0.1, 1000);
        else f.ax->set_ylim(1e-4, 100);
        const QString lo = vertical ? "xmin" : "ymin", hi = vertical ? "xmax" : "ymax";
        VlmInfSpan span(QStringLiteral("infspan1"), f.ax,
                        Record{{"spantype", c.type}, {lo, c.lo}, {hi, c.hi},
                               {vertical ? "ymin" : "xmin", 0.25}, {vertical ? "ymax" : "xmax", 0.75}});
        span.plot();
        span.updatepos(vertical ? plot::Point{c.to, 0.5} : plot::Point{0.5, c.to}, plot::Point{0.5, 0.5});
        const Record r = span.plotparm();
        EXPECT_NEAR(r.at(lo).toDouble(), c.newlo, c.newlo * 1e-12);
        EXPECT_NEAR(r.at(hi).toDouble(), c.newhi, c.newhi * 1e-12);
        EXPECT_EQ(r.at(vertical ? "ymin" : "xmin"), Value(0.25));
        EXPECT_EQ(r.at(vertical ? "ymax" : "xmax"), Value(0.75));
        const auto *poly = dynamic_cast<const plot::Polygon *>(span.drawn());
        ASSERT_NE(poly, nullptr);
        EXPECT_DOUBLE_EQ(vertical ? poly->get_xy()[0].x : poly->get_xy()[0].y, r.at(lo).toDouble());
        EXPECT_DOUBLE_EQ(vertical ? poly->get_xy()[2].x : poly->get_xy()[2].y, r.at(hi).toDouble());
    }
}

// A text or note whose math does not parse (a mistyped command, an open brace) is shown
// as typed: the figure goes on drawing, its file reopens with the text in it, and an
// edit to math that parses shows the math again.
TEST(OverlayKinds, ATextWhoseMathDoesNotParseIsShownAsTypedAndTheFigureStillDrawsAndReopens)
{
    QTemporaryDir dir;
    for (const QString &bad : {QStringLiteral("$\\mikro A$"), QStringLiteral("$x_{$"), QStringLiteral("$\\frac{1}$")}) {
        SCOPED_TRACE(bad.toStdString());
        FigureGuard w(newFigure());
        Record figtext = noteRecord(0.3, 0.9, bad);
        figtext.insert(QStringLiteral("model"), QStringLiteral("text"));
        const QString t = w->addtext(figtext);
        const QString n = w->addtext(noteRecord(0.2, 0.5, bad), QStringLiteral("ax0"));
        ASSERT_FALSE(n.isEmpty());
        for (const VlmArtistPtr &el : {w->figuretext(t), w->element("ax0", n)}) {
            const auto *drawn = dynamic_cast<const plot::Text *>(el->drawn());
            ASSERT_NE(drawn, nullptr);
            EXPECT_EQ(drawn->get_text(), bad);
            EXPECT_FALSE(drawn->get_parse_math());
            EXPECT_EQ(el->plotparm().at("value").toRecord().at("text").asString(), bad);
        }
        EXPECT_NO_THROW(w->fig()->tight_layout());
        EXPECT_NO_THROW(w->fig()->render_image());

        const QString path = dir.filePath(QStringLiteral("math.vlmfig"));
        w->exportvlmfig(path);
        const h5::File hf = h5::File::open(path);
        auto *again = new Fig2DCore;
        FigureGuard guard(again);
        EXPECT_TRUE(again->loadfig(hf, hf.root().group(hf.root().childNames(h5::NodeKind::Group).at(0))).isEmpty());
        ASSERT_TRUE(again->figuretext(t));
        ASSERT_TRUE(again->element("ax0", n));
        EXPECT_EQ(dynamic_cast<const plot::Text *>(again->figuretext(t)->drawn())->get_text(), bad);

        // Edited in place: math that parses is math again, and a mistyped one shows as typed.
        const VlmArtistPtr note = w->element("ax0", n);
        EXPECT_TRUE(note->updatetext(QStringLiteral("$\\alpha$")));
        EXPECT_TRUE(dynamic_cast<const plot::Text *>(note->drawn())->get_parse_math());
        EXPECT_TRUE(note->updatetext(bad));
        EXPECT_FALSE(dynamic_cast<const plot::Text *>(note->drawn())->get_parse_math());
        EXPECT_NO_THROW(w->fig()->render_image());
    }
}

TEST(OverlayKinds, ATextOrNoteReadsTheFirstTwoEntriesOfItsPoints)
{
    // Points with a third entry (a figure file written elsewhere) stand where their first
    // two put them, also after a save and reopen; they are not taken for a record the
    // drawing refuses (drawn at the middle of the figure in the default look).
    QTemporaryDir dir;
    FigureGuard w(newFigure());
    Record figtext = figureText(0.1, 0.9, "corner");
    Record value = figtext.at("value").toRecord();
    value.insert("xy", List{0.1, 0.9, 7.0});
    figtext.insert("value", value);
    Record older = noteRecord(0.2, 0.8, "older");
    value = older.at("value").toRecord();
    value.insert("xy", List{0.2, 0.8, 1.0});
    value.insert("xytext", List{0.5, 0.5, 2.0});
    value.insert("arrowprops", Record{{"arrowstyle", "->"}});
    older.insert("value", value);
    Record dialog = noteRecord(0.3, 0.4, "dialog");
    value = dialog.at("value").toRecord();
    value.insert("xy", List{1.0, 4.0, 0.0});
    value.insert("xytext", List{0.25, 0.75, 0.0});
    value.insert("xycoords", "data");
    value.insert("textcoords", "axes fraction");
    value.insert("arrowprops", Record{{"arrowstyle", "->"}});
    dialog.insert("value", value);

    const QString t = w->addtext(figtext);
    const QString a = w->addtext(older, QStringLiteral("ax0"));
    const QString b = w->addtext(dialog, QStringLiteral("ax0"));
    const QString path = dir.filePath(QStringLiteral("points.vlmfig"));
    w->exportvlmfig(path);
    const h5::File hf = h5::File::open(path);
    auto *again = new Fig2DCore;
    FigureGuard guard(again);
    EXPECT_EQ(again->loadfig(hf, hf.root().group(hf.root().childNames(h5::NodeKind::Group).at(0))), QStringList{});
    for (Fig2DCore *win : {w.w.data(), again}) {
        const auto *text = dynamic_cast<const plot::Text *>(win->figuretext(t)->drawn());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->get_position().x, 0.1);
        EXPECT_EQ(text->get_position().y, 0.9);
        EXPECT_EQ(text->get_text(), "corner");
        const auto *oldNote = dynamic_cast<const plot::Annotation *>(win->element("ax0", a)->drawn());
        ASSERT_NE(oldNote, nullptr);
        EXPECT_EQ(oldNote->get_xyann().x, 0.2);
        EXPECT_EQ(oldNote->get_xyann().y, 0.8);
        EXPECT_EQ(oldNote->get_xy().x, 0.5);
        EXPECT_EQ(oldNote->get_xy().y, 0.5);
        const auto *newNote = dynamic_cast<const plot::Annotation *>(win->element("ax0", b)->drawn());
        ASSERT_NE(newNote, nullptr);
        EXPECT_EQ(newNote->get_xy().x, 1.0);
        EXPECT_EQ(newNote->get_xy().y, 4.0);
        EXPECT_EQ(newNote->get_xyann().x, 0.25);
        EXPECT_EQ(newNote->get_xyann().y, 0.75);
        EXPECT_EQ(newNote->get_text(), "dialog");
    }
    EXPECT_EQ(again->figuretext(t)->plotparm(), w->figuretext(t)->plotparm());
}
