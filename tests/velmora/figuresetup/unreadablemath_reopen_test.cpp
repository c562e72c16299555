// Titles, axis labels, tick labels and legend texts in math the parser cannot read are
// shown as typed: the figure draws, and its file opens again with the texts as stored.
#include "../figurebuilders/builderfixture.h"

#include "velmora/apps/visualization/vlmfig/ploter/linewithyshift.h"
#include "velmora/apps/visualization/vlmfig/ploter/stackchart.h"

#include "plot/axis.h"
#include "plot/figurecanvas.h"
#include "plot/legend.h"
#include "plot/text.h"

#include <functional>
#include <ostream>

namespace velmora::vlmfig::test {
namespace {

const QString kTitle = QStringLiteral("$\\frac{$");   // an open brace
const QString kXLabel = QStringLiteral("$x^$");       // a script without its nucleus' partner
const QString kTick = QStringLiteral("$\\mikro$");    // no such command

VlmSeriers xcol(std::vector<double> v, const QString &name = QStringLiteral("Time"))
{
    return col(std::move(v), name, "s", "X");
}

void expectAsTyped(const plot::Text *t, const QString &text)
{
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(t->get_text(), text);
    EXPECT_FALSE(t->get_parse_math());
}

void expectDraws(Fig2DCore &w)
{
    w.canvas()->draw();
    EXPECT_FALSE(w.fig()->render_image(40).isNull());
}

// A figure file whose axes record holds such a text at one place: the file opens (the
// record, or the figure record's layout after it, threw), the text shows as typed,
// the figure draws and the text is saved again as stored.
struct StoredCase {
    const char *where;
    QString text;
    // Puts a text at the place, in the record and where the axes shows it.
    std::function<void(Record &, plot::Axes *, const QString &)> put;
    std::function<plot::Text *(plot::Axes *)> shownIn;
    std::function<Value(const Record &)> stored;
};

void PrintTo(const StoredCase &c, std::ostream *os) { *os << c.where; }

class StoredUnreadableMath : public ::testing::TestWithParam<StoredCase> {};

Record &part(Record &rec, const char *key) { return rec[QString::fromLatin1(key)].record(); }
const Record &part(const Record &rec, const char *key) { return rec.at(QString::fromLatin1(key)).toRecord(); }

TEST_P(StoredUnreadableMath, OpensShowingTheTextAsTyped)
{
    const StoredCase &c = GetParam();
    Built<LineYoffsetplot> w;
    w->_plot(RoleData{{"X", {xcol({0, 1, 2, 3})}}, {"Y", {col({1, 3, 2, 4}, "a"), col({2, 2, 1, 0}, "b")}}});
    plot::Axes *ax = w->setupio().axes(QStringLiteral("ax0"));
    Record rec = w->setupio().get_axparm(ax);
    c.put(rec, ax, c.text);
    w->setupio().addaxparm(ax, rec);

    Built<LineYoffsetplot> back;
    reopen(*w, back);
    plot::Axes *bax = back->setupio().axes(QStringLiteral("ax0"));
    expectDraws(*back);
    expectAsTyped(c.shownIn(bax), c.text);
    const Record again = back->setupio().get_axparm(bax);
    EXPECT_EQ(c.stored(again), c.stored(rec));

    // A record that mends the text shows it as math again.
    rec = again;
    const QString mended = QStringLiteral("$x^2$");
    c.put(rec, bax, mended);
    back->setupio().axsetter(rec, QStringLiteral("ax0"));
    EXPECT_EQ(c.shownIn(bax)->get_text(), mended);
    EXPECT_TRUE(c.shownIn(bax)->get_parse_math());
    expectDraws(*back);
}

INSTANTIATE_TEST_SUITE_P(
    Places, StoredUnreadableMath,
    ::testing::Values(
        StoredCase{"title", kTitle,
                   [](Record &r, plot::Axes *, const QString &t) { part(r, "faceparm").insert(QStringLiteral("title"), t); },
                   [](plot::Axes *ax) { return ax->title_text(); },
                   [](const Record &r) { return part(r, "faceparm").at(QStringLiteral("title")); }},
        // The file takes the label the axes shows (the record's is brought up to date).
        StoredCase{"x label", kXLabel,
                   [](Record &r, plot::Axes *ax, const QString &t) {
                       part(r, "xaxisparm").insert(QStringLiteral("xlabel"), t);
                       ax->set_xlabel(t);
                   },
                   [](plot::Axes *ax) { return ax->xaxis->get_label(); },
                   [](const Record &r) { return part(r, "xaxisparm").at(QStringLiteral("xlabel")); }},
        // Fixed tick labels: the one that does not parse as typed, the other as math.
        StoredCase{"tick label", kTick,
                   [](Record &r, plot::Axes *, const QString &t) {
                       part(part(r, "yaxisparm"), "yticks").insert(QStringLiteral("labels"), List{t, QStringLiteral("$b_1$")});
                   },
                   [](plot::Axes *ax) {
                       const std::vector<plot::Tick *> ticks = ax->yaxis->get_major_ticks();
                       EXPECT_TRUE(ticks.at(1)->label1->get_parse_math());
                       return ticks.at(0)->label1.get();
                   },
                   [](const Record &r) { return part(part(r, "yaxisparm"), "yticks").at(QStringLiteral("labels")); }}),
    [](const ::testing::TestParamInfo<StoredCase> &i) {
        QString n = QString::fromLatin1(i.param.where);
        n.remove(u' ');
        return n.toStdString();
    });

// A builder that takes column names as they are (the stack chart labels its x axis with
// the X column's name): the window draws it as typed, and so does its file. The names
// of the Y columns label the areas themselves and are refused before drawing when they
// do not parse (stackevent_test.cpp).
TEST(UnreadableMath, ColumnNamesOfABuilderDrawAsTyped)
{
    Built<StackChart> w;
    w->_plot(RoleData{{"X", {xcol({0, 1, 2}, kXLabel)}}, {"Y", {col({1, 2, 3}, "a"), col({2, 2, 1}, "b")}}});
    plot::Axes *ax = w->setupio().axes(QStringLiteral("ax0"));
    ax->legend();
    expectDraws(*w);
    EXPECT_TRUE(ax->xaxis->get_label()->get_text().startsWith(kXLabel));
    EXPECT_FALSE(ax->xaxis->get_label()->get_parse_math());
    ASSERT_NE(ax->get_legend(), nullptr);
    const std::vector<plot::Text *> texts = ax->get_legend()->get_texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->get_text(), QStringLiteral("a"));
    EXPECT_EQ(texts[1]->get_text(), QStringLiteral("b"));

    Built<StackChart> back;
    reopen(*w, back);
    expectDraws(*back);
    plot::Axes *bax = back->setupio().axes(QStringLiteral("ax0"));
    EXPECT_EQ(bax->xaxis->get_label()->get_text(), ax->xaxis->get_label()->get_text());
    EXPECT_FALSE(bax->xaxis->get_label()->get_parse_math());
}

} // namespace
} // namespace velmora::vlmfig::test
