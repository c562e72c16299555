// The figure file: a figure written and read back into a new window gives the same
// axes, twins, elements, texts and records; names that would nest groups come back;
// an unknown element kind is left out and reported; a damaged group is refused.
#include "figfixture.h"

#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/canvaseditor.h"
#include "velmora/apps/visualization/figureeditwidget/figureparamsetter/paramsetterkit.h"
#include "velmora/apps/visualization/figureeditwidget/mpltool/figtoolbar.h"
#include "velmora/apps/visualization/vlmfig/base/enginewords.h"
#include "velmora/config/configparams.h"

#include "h5/h5.h"
#include "plot/axes.h"
#include "plot/lines.h"
#include "plot/text.h"
#include "testutil.h"

#include <QDialog>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::vlmfig;
using namespace velmora::vlmfig::test;

namespace {

Fig2DCore *richFigure(const QString &title)
{
    Fig2DCore *w = newFigure(title);
    w->info = Record{{"rootitem", "Folder1"}, {"childitem", "Figure"}, {"itemname", title}};
    w->figtree->setCurrentItem(w->mapobjtoitem(QStringLiteral("ax0")));
    w->addtwinax("x");
    w->setupio().axes("ax0")->set_xlim(-1, 5);
    w->setupio().axes("ax1")->set_title("right");
    for (const auto &[name, ax] : w->setupio().axs()) w->setupio().addaxparm(ax);
    w->addtext(noteRecord(0.2, 0.7, "note text"), QStringLiteral("ax0"));
    w->addinfline(Record{{"linetype", "VLine"}, {"pos", 1.5}, {"min", 0.0}, {"max", 1.0}, {"color", "C3"}}, QStringLiteral("ax1"));
    w->addinfspan(Record{{"spantype", "vspan"}, {"xmin", 1.0}, {"xmax", 2.0}, {"ymin", 0.0}, {"ymax", 1.0}},
                  QStringLiteral("ax0_twinx"));
    Record text = noteRecord(0.5, 0.95, "Figure title");
    text.insert("model", "text");
    w->addtext(text);
    return w;
}

// Reads the file's one figure into a new window.
Fig2DCore *reopen(const QString &path, QStringList *problems = nullptr)
{
    const h5::File hf = h5::File::open(path);
    const QStringList groups = hf.root().childNames(h5::NodeKind::Group);
    EXPECT_EQ(groups.size(), 1);
    auto *w = new Fig2DCore;
    const QStringList p = w->loadfig(hf, hf.root().group(groups.at(0)));
    if (problems) *problems = p;
    w->show();
    return w;
}

void expectSameFigure(Fig2DCore &a, Fig2DCore &b)
{
    ASSERT_EQ(a.setupio().axcount(), b.setupio().axcount());
    for (size_t i = 0; i < a.setupio().axs().size(); ++i) {
        const auto &[name, ax] = a.setupio().axs()[i];
        const auto &[bname, bax] = b.setupio().axs()[i];
        EXPECT_EQ(name, bname);
        EXPECT_EQ(a.setupio().twinedax(ax), b.setupio().twinedax(bax));
        EXPECT_EQ(a.setupio().gsindexing(ax), b.setupio().gsindexing(bax));
        EXPECT_EQ(a.setupio().ax_artistlist(name), b.setupio().ax_artistlist(name));
        for (const QString &el : a.setupio().ax_artistlist(name)) {
            EXPECT_EQ(a.element(name, el)->artisttype(), b.element(name, el)->artisttype());
            EXPECT_TRUE(a.element(name, el)->plotparm().identical(b.element(name, el)->plotparm()))
                << el.toStdString();
        }
        // The records read from the drawings agree.
        const Record ra = a.setupio().get_axparm(ax), rb = b.setupio().get_axparm(bax);
        EXPECT_TRUE(ra.identical(rb)) << name.toStdString() << ": " << ra.repr().toStdString() << "\nvs\n"
                                      << rb.repr().toStdString();
    }
    ASSERT_EQ(a.setupio().text().size(), b.setupio().text().size());
    for (size_t i = 0; i < a.setupio().text().size(); ++i) {
        EXPECT_EQ(a.setupio().text()[i].first, b.setupio().text()[i].first);
        EXPECT_TRUE(a.setupio().text()[i].second->plotparm().identical(b.setupio().text()[i].second->plotparm()));
    }
    EXPECT_EQ(a.fig()->get_size_inches(), b.fig()->get_size_inches());
}

} // namespace

TEST(FigureFile, TheFileCarriesTheWindowsVersionAndWritingChangesNoRecordOfTheWindow)
{
    velmora::test::TempDir dir;
    FigureGuard a(richFigure("figure1"));
    plot::Axes *ax0 = a->setupio().axes("ax0");
    ax0->set_xlim(-3, 7);   // a zoom that no refresh has recorded
    const Value before = a->setupio().axesparm("ax0");
    const Record parm = a->setupio().parm();
    const QString path = dir.file("one.vlmfig");
    a->exportvlmfigAs(path);
    EXPECT_TRUE(a->setupio().axesparm("ax0").toRecord().identical(before.toRecord()));
    EXPECT_TRUE(a->setupio().parm().identical(parm));
    const h5::File hf = h5::File::open(path);
    EXPECT_EQ(hf.attrs().readText("version"), a->figversion);
    // The file has the limits shown.
    const Value written = hf.root().group("figure1").group("ax0").attrs().readValue("axesparm");
    EXPECT_EQ(written.toRecord().at("xaxisparm").toRecord().at("xlim"), Value(List{-3.0, 7.0}));
}

TEST(FigureFile, AFigureWrittenAndReadBackIsTheSame)
{
    velmora::test::TempDir dir;
    FigureGuard a(richFigure("figure1"));
    const QString path = dir.file("one.vlmfig");
    EXPECT_EQ(a->exportvlmfigAs(path), path);
    {
        const h5::File hf = h5::File::open(path);
        EXPECT_TRUE(hf.attrs().contains("version"));
        const h5::Group g = hf.root().group("figure1");
        EXPECT_EQ(g.attrs().readText("figtype"), "Line");
        EXPECT_EQ(g.attrs().readText("figbackend"), "mpl");
        EXPECT_EQ(g.attrs().readText("figobjtype"), "2D");
        EXPECT_TRUE(g.attrs().readValue("figurecatalog").toRecord().identical(a->info));
        EXPECT_EQ(g.attrs().readValue("axeslist"), Value(List{"ax0", "ax1", "ax0_twinx"}));
        EXPECT_EQ(g.group("ax0_twinx").attrs().readValue("twinax"), Value(List{"ax0", "x"}));
        EXPECT_EQ(g.group("ax0_twinx").attrs().readValue("xshare"), Value("ax0"));
        EXPECT_EQ(g.group("ax1").attrs().readValue("gsindexing"),
                  Value(Record{{"row", List{0, 0}}, {"col", List{1, 1}}}));
        EXPECT_EQ(g.group("ax1/infline1").attrs().readText("artisttype"), "InfLine");
    }
    FigureGuard b(reopen(path));
    expectSameFigure(*a.w, *b.w);
    EXPECT_EQ(treeTexts(b->figtree), treeTexts(a->figtree));
    EXPECT_EQ(b->setupio().axes("ax0_twinx")->shared_x(), b->setupio().axes("ax0"));

    // Written again, the reread window gives the same figure once more.
    const QString again = dir.file("again.vlmfig");
    b->setWindowTitle("figure1");
    b->exportvlmfigAs(again);
    FigureGuard c(reopen(again));
    expectSameFigure(*b.w, *c.w);
}

// The tree makes a twin on a twin; such a figure opens again, the twin of the twin on
// its partner, whatever place the file gives it among the twins.
TEST(FigureFile, ATwinOfATwinIsReadBackOnItsPartner)
{
    velmora::test::TempDir dir;
    FigureGuard a(richFigure("figure1"));
    a->figtree->setCurrentItem(a->mapobjtoitem(QStringLiteral("ax0_twinx")));
    a->addtwinax("y");
    ASSERT_NE(a->setupio().axes("ax0_twinx_twiny"), nullptr);
    a->addinfline(Record{{"linetype", "HLine"}, {"pos", 0.5}, {"min", 0.0}, {"max", 1.0}},
                  QStringLiteral("ax0_twinx_twiny"));
    for (const auto &[name, ax] : a->setupio().axs()) a->setupio().addaxparm(ax);
    const QString path = dir.file("twins.vlmfig");
    a->exportvlmfigAs(path);
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "the twin of the twin first" : "as written");
        if (reversed) {
            h5::File hf = h5::File::open(path, h5::File::Mode::ReadWrite);
            hf.root().group("figure1").attrs().writeJson("axeslist", List{"ax0_twinx_twiny", "ax0", "ax1", "ax0_twinx"});
        }
        FigureGuard b(reopen(path));
        ASSERT_EQ(b->setupio().axcount(), 4);
        plot::Axes *twin = b->setupio().axes("ax0_twinx_twiny");
        ASSERT_NE(twin, nullptr);
        EXPECT_EQ(b->setupio().twinedax(twin), (std::pair<QString, QString>{"ax0_twinx", "y"}));
        EXPECT_EQ(twin->shared_y(), b->setupio().axes("ax0_twinx"));
        EXPECT_EQ(b->setupio().ax_artistlist("ax0_twinx_twiny"), QStringList{"infline2"});
        if (!reversed) expectSameFigure(*a.w, *b.w);
    }
}

// Stacked axes sharing the x axis of the top one (the shared-x figure's): with the top
// one deleted the others still pan and zoom together, and read back so; they each went
// their own way, and the file said they shared nothing.
TEST(FigureFile, AxesLeftOfASharingGroupWhoseFirstWentStillShareAndReadBackSo)
{
    velmora::test::TempDir dir;
    FigureGuard w(new Fig2DCore);
    w->tag.insert(QStringLiteral("figtype"), QStringLiteral("Line"));
    w->setWindowTitle("stack");
    w->setgrid(3, 1);
    for (int r = 0; r < 3; ++r) {
        plot::Axes *ax = w->addsubplot(QStringLiteral("ax%1").arg(r), r, r + 1, 0, 1);
        ax->plot({0, 1, 2}, {0, 1, double(r)}, {}, {});
        if (r > 0) ax->sharex(w->setupio().axes("ax0"));
    }
    w->show();
    w->deleteaxes("ax0");
    w->setupio().axes("ax1")->set_xlim(10, 20);
    EXPECT_EQ(w->setupio().axes("ax2")->get_xlim(), (std::pair<double, double>{10, 20}));
    const QString path = dir.file("stack.vlmfig");
    w->exportvlmfigAs(path);
    {
        const h5::File hf = h5::File::open(path);
        const h5::Group g = hf.root().group("stack");
        EXPECT_EQ(g.group("ax1").attrs().readValue("xshare"), Value());
        EXPECT_EQ(g.group("ax2").attrs().readValue("xshare"), Value("ax1"));
    }
    FigureGuard b(reopen(path));
    b->setupio().axes("ax2")->set_xlim(30, 40);
    EXPECT_EQ(b->setupio().axes("ax1")->get_xlim(), (std::pair<double, double>{30, 40}));
}

// A builder lays out one axes per series or column (the shared-x lines one row each,
// the histograms two to a row): a figure of more than a hundred rows reads back.
TEST(FigureFile, AFigureOfMoreRowsThanAHundredReadsBack)
{
    velmora::test::TempDir dir;
    FigureGuard w(new Fig2DCore);
    w->tag.insert(QStringLiteral("figtype"), QStringLiteral("Line"));
    w->setWindowTitle("tall");
    w->setgrid(150, 2);
    for (const int r : {0, 75, 149}) w->addsubplot(QStringLiteral("ax%1").arg(r), r, r + 1, 1, 2);
    w->show();
    const QString path = dir.file("tall.vlmfig");
    w->exportvlmfigAs(path);
    QStringList problems;
    FigureGuard b(reopen(path, &problems));
    EXPECT_TRUE(problems.isEmpty());
    EXPECT_EQ(b->setupio().axgs(), (std::pair<int, int>{150, 2}));
    expectSameFigure(*w.w, *b.w);
}

TEST(FigureFile, NamesThatWouldNestGroupsReadBack)
{
    velmora::test::TempDir dir;
    for (const QString &title : {QStringLiteral("a/b"), QStringLiteral("50%/x"), QStringLiteral("."), QStringLiteral("%2F")}) {
        SCOPED_TRACE(title.toStdString());
        FigureGuard a(newFigure(title));
        const QString path = dir.file("named.vlmfig");
        a->exportvlmfigAs(path);
        const h5::File hf = h5::File::open(path);
        const QStringList groups = hf.root().childNames(h5::NodeKind::Group);
        ASSERT_EQ(groups.size(), 1);
        EXPECT_EQ(decodeNodeName(groups[0]), title);
        FigureGuard b(new Fig2DCore);
        b->loadfig(hf, hf.root().group(groups[0]));
        EXPECT_EQ(b->setupio().axcount(), 2);
    }
}

TEST(FigureFile, AnUnknownElementKindIsReportedAndTheRestOpens)
{
    velmora::test::TempDir dir;
    FigureGuard a(richFigure("figure1"));
    const QString path = dir.file("one.vlmfig");
    a->exportvlmfigAs(path);
    {
        h5::File hf = h5::File::open(path, h5::File::Mode::ReadWrite);
        hf.root().group("figure1/ax1/infline1").attrs().writeText("artisttype", "Hologram");
    }
    QStringList problems;
    FigureGuard b(reopen(path, &problems));
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains("Hologram")) << problems[0].toStdString();
    EXPECT_EQ(b->setupio().ax_artistlist("ax1"), QStringList{});
    EXPECT_EQ(b->setupio().ax_artistlist("ax0"), QStringList{"note0"});
    EXPECT_EQ(b->setupio().text().size(), 1u);
}

// A figure text written as an element group, under the kind this version writes or
// the one earlier versions named ("FigureText"), opens among the figure's texts; a
// name a text of "figtext" has is given the next free one.
TEST(FigureFile, AFigureTextElementGroupOfEitherKindNameOpensAsAFigureText)
{
    for (const char *kind : {"FigText", "FigureText"}) {
        SCOPED_TRACE(kind);
        velmora::test::TempDir dir;
        FigureGuard a(richFigure("figure1"));
        const QString path = dir.file("one.vlmfig");
        a->exportvlmfigAs(path);
        Record loose = noteRecord(0.3, 0.4, "loose");
        loose.insert("model", "text");
        {
            h5::File hf = h5::File::open(path, h5::File::Mode::ReadWrite);
            const h5::Group ax = hf.root().group("figure1/ax1");
            for (const char *name : {"caption", "text0"}) {
                const h5::Group g = ax.createGroup(encodeNodeName(name));
                g.attrs().writeJson("artistinfo", Record{{"objtype", kind}, {"name", name}, {"plotparm", loose}});
                g.attrs().writeText("artisttype", kind);
            }
            ax.attrs().writeJson("artistlist", List{"infline1", "caption", "text0"});
        }
        QStringList problems;
        FigureGuard b(reopen(path, &problems));
        EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
        EXPECT_EQ(b->setupio().ax_artistlist("ax1"), QStringList{"infline1"});
        ASSERT_EQ(b->setupio().text().size(), 3u);
        EXPECT_EQ(b->setupio().text()[0].first, "text0");   // the one of "figtext"
        EXPECT_EQ(b->setupio().text()[1].first, "caption");
        EXPECT_EQ(b->setupio().text()[2].first, "text1");
        const VlmArtistPtr caption = b->figuretext("caption");
        ASSERT_TRUE(caption && caption->drawn());
        EXPECT_EQ(caption->plotparm(), loose);
        EXPECT_EQ(caption->artisttype(), "FigText");
    }
}

TEST(FigureFile, ADamagedFigureGroupIsRefusedNamingWhatIsWrong)
{
    velmora::test::TempDir dir;
    FigureGuard a(newFigure("figure1"));
    const QString path = dir.file("one.vlmfig");
    a->exportvlmfigAs(path);
    struct Case {
        const char *what;
        std::function<void(const h5::Group &)> damage;
        const char *message;
    };
    const Case cases[] = {
        {"no grid", [](const h5::Group &g) { g.attrs().remove("axgs"); }, "axgs"},
        {"grid not a pair", [](const h5::Group &g) { g.attrs().writeJson("axgs", List{1}); }, "axgs"},
        {"grid past all bounds", [](const h5::Group &g) { g.attrs().writeJson("axgs", List{20000, 2}); }, "a grid of 20000 x 2"},
        {"cells outside", [](const h5::Group &g) {
             g.group("ax1").attrs().writeJson("gsindexing", Record{{"row", List{0, 0}}, {"col", List{5, 5}}});
         }, "outside"},
        {"missing axes group", [](const h5::Group &g) { g.attrs().writeJson("axeslist", List{"ax0", "ax9"}); }, "ax9"},
        {"twin of nothing", [](const h5::Group &g) { g.group("ax1").attrs().writeJson("twinax", List{"zz", "x"}); }, "zz"},
        {"share with nothing", [](const h5::Group &g) { g.group("ax1").attrs().writeJson("xshare", "zz"); }, "zz"},
        {"twins of each other", [](const h5::Group &g) {
             g.group("ax0").attrs().writeJson("twinax", List{"ax1", "x"});
             g.group("ax1").attrs().writeJson("twinax", List{"ax0", "y"});
         }, "is not there"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString copy = dir.file("damaged.vlmfig");
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(path, copy));
        {
            h5::File hf = h5::File::open(copy, h5::File::Mode::ReadWrite);
            c.damage(hf.root().group("figure1"));
        }
        const h5::File hf = h5::File::open(copy);
        FigureGuard b(new Fig2DCore);
        try {
            b->loadfig(hf, hf.root().group("figure1"));
            ADD_FAILURE() << "read";
        } catch (const Error &e) {
            EXPECT_TRUE(QString::fromStdString(e.what()).contains(c.message)) << e.what();
        }
    }
}

TEST(FigureFile, AFailedWriteLeavesTheFormerFile)
{
    velmora::test::TempDir dir;
    const QString path = dir.file("kept.vlmfig");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("former");
    }
    FigureGuard a(newFigure());
    // An element the window cannot write (a kind without a figure-file form).
    struct Plain : FigureElement {
        QString name() const override { return "plain"; }
        void setName(const QString &) override {}
        QString artisttype() const override { return "Plain"; }
        void remove() override {}
        Record plotparm() const override { return {}; }
        void setPlotparm(const Record &) override {}
    };
    a->setupio().addartist(a->setupio().axes("ax0"), "plain", std::make_shared<Plain>());
    EXPECT_THROW(a->exportvlmfigAs(path), TypeError);
    EXPECT_EQ(velmora::test::readBytes(path), QByteArray("former"));
    EXPECT_FALSE(QFile::exists(path + ".part"));
}

// Overlay records that ask the engine too much (or hold a bound that is no number) are
// not drawn as they ask: the element stays, drawn from what can be drawn of its record
// (without the size asked), and holds the stored record.
TEST(FigureFile, ElementRecordsAskingTheEngineTooMuchAreNotDrawnAsAsked)
{
    velmora::test::TempDir dir;
    FigureGuard a(richFigure("figure1"));
    const QString path = dir.file("one.vlmfig");
    a->exportvlmfigAs(path);
    const std::pair<const char *, Record> cases[] = {
        // A line's width is part of its look, not of the record that places it.
        {"ax1/infline1", Record{{"objtype", "InfLine"}, {"name", "infline1"},
                                {"plotparm", Record{{"linetype", "VLine"}, {"pos", 1.0}, {"min", 0.0}, {"max", 1.0}}},
                                {"lineparm", Record{{"linelabel", "infline1"}, {"linewidth", 1e9}, {"linestyle", "-"},
                                                    {"drawstyle", "default"}, {"linecolor", "#ff0000ff"},
                                                    {"markerstyle", "None"}, {"markersize", 6.0},
                                                    {"markeredgewidth", 1.0}, {"markeredgecolor", "red"},
                                                    {"markerfacecolor", "red"}, {"fillstyle", "full"}}}}},
        {"ax0/note0", Record{{"objtype", "TextNote"}, {"name", "note0"},
                             {"plotparm", Record{{"model", "annotation"},
                                                 {"value", Record{{"text", "x"}, {"xy", List{0.1, 0.1}},
                                                                  {"fontdict", Record{{"size", 1e7}}}}}}}}},
        {"ax0_twinx/infspan1", Record{{"objtype", "InfSpan"}, {"name", "infspan1"},
                                      {"plotparm", Record{{"spantype", "vspan"}, {"xmin", "a"}, {"xmax", 1.0},
                                                          {"ymin", 0.0}, {"ymax", 1.0}}}}},
    };
    {
        h5::File hf = h5::File::open(path, h5::File::Mode::ReadWrite);
        for (const auto &[group, info] : cases) hf.root().group(QStringLiteral("figure1/") + group).attrs().writeJson("artistinfo", info);
    }
    // Refused before the engine is asked: the figure opens without them and keeps their
    // groups as read.
    QStringList problems;
    FigureGuard b(reopen(path, &problems));
    ASSERT_EQ(problems.size(), 3) << problems.join("\n").toStdString();
    for (const QString &p : problems) EXPECT_TRUE(p.contains("kept in the figure file")) << p.toStdString();
    EXPECT_TRUE(b->loadrefusals().isEmpty()) << b->loadrefusals().join("\n").toStdString();
    for (const auto &[group, info] : cases) {
        const QString axes = QString::fromLatin1(group).section(u'/', 0, 0);
        EXPECT_TRUE(b->setupio().ax_artistlist(axes).isEmpty()) << axes.toStdString();
    }
    EXPECT_EQ(b->setupio().text().size(), 1u);
    const QString again = dir.file("again.vlmfig");
    b->exportvlmfigAs(again);
    const h5::File hf = h5::File::open(again);
    const QString fig = hf.root().childNames(h5::NodeKind::Group).front();
    for (const auto &[group, info] : cases)
        EXPECT_EQ(hf.root().group(fig + QStringLiteral("/") + group).attrs().readValue("artistinfo"), Value(info)) << group;
}

// In Chinese the parts a figure opens without are said in Chinese, the engine's refusal
// among them; what the file holds (names, values) stays as written.
TEST(FigureFile, PartsOpenedWithoutAreSaidInTheInterfacesLanguage)
{
    velmora::test::TempDir dir;
    FigureGuard a(richFigure("figure1"));
    const QString path = dir.file("one.vlmfig");
    a->exportvlmfigAs(path);
    {
        h5::File hf = h5::File::open(path, h5::File::Mode::ReadWrite);
        h5::Group note = hf.root().group(QStringLiteral("figure1/ax0/note0"));
        note.attrs().writeJson("artistinfo",
                               Record{{"objtype", "TextNote"}, {"name", "note0"},
                                      {"plotparm", Record{{"model", "annotation"},
                                                          {"value", Record{{"text", "x"}, {"xy", List{0.1, 0.1}},
                                                                           {"color", "no colour"}}}}}});
    }
    QStringList english;
    FigureGuard b(reopen(path, &english));
    ASSERT_EQ(english.size(), 1) << english.join("\n").toStdString();
    EXPECT_TRUE(english.front().endsWith("(kept in the figure file, not drawn)")) << english.front().toStdString();
    EXPECT_TRUE(english.front().contains("Invalid RGBA argument: 'no colour'")) << english.front().toStdString();

    QTranslator zh;
    ASSERT_TRUE(zh.load(":/lang/zh-CN.qm"));
    QCoreApplication::installTranslator(&zh);
    QStringList chinese;
    {
        FigureGuard c(reopen(path, &chinese));
    }
    const QString said = chinese.value(0);
    const QString shown = engineWords(said);
    QCoreApplication::removeTranslator(&zh);
    ASSERT_EQ(chinese.size(), 1);
    EXPECT_TRUE(said.endsWith(QString::fromUtf8("（保留在图形文件中，未绘制）"))) << said.toStdString();
    EXPECT_TRUE(shown.contains(QString::fromUtf8("无效的 RGBA 参数：'no colour'"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains("Invalid RGBA")) << shown.toStdString();
}

// The engine's refusals, wherever they stand in a text, in Chinese with the values they
// name; text the engine did not word, and every text without a translation, as it stands.
TEST(FigureFile, EngineRefusalsAreSaidInChinese)
{
    struct Case { QString text, chinese; };
    const Case cases[] = {
        {"ValueError: boundaries must be monotonically increasing", "ValueError: 边界必须单调递增"},
        {"qm1: 'norm': ValueError: You must provide at least 2 boundaries (1 region) but you passed in [1.0]",
         "qm1: 'norm': ValueError: 至少需要 2 个边界（1 个区间），但给出的是 [1.0]"},
        {"ValueError: There are 4 color bins including extensions, but ncolors = 3; ncolors must equal or exceed the number of bins",
         "ValueError: 包括延伸在内共有 4 个颜色区间，但 ncolors = 3；ncolors 必须大于或等于区间数"},
        {"The settings were not applied: ValueError: 'tab:pinkish' is not a valid color value.",
         "The settings were not applied: ValueError: 'tab:pinkish' 不是有效的颜色值。"},
        {"a: ValueError: Invalid vmin or vmax\nb: ValueError: vmin must be less or equal to vmax",
         "a: ValueError: vmin 或 vmax 无效\nb: ValueError: vmin 必须小于或等于 vmax"},
        {"ValueError: Invalid RGBA argument: 'x y'", "ValueError: 无效的 RGBA 参数：'x y'"},
        // The colour bar's own refusals, as its editors show them.
        {"The settings were not applied: ValueError: the base of LogLocator must be above 0 and other than 1, not 1",
         "The settings were not applied: ValueError: LogLocator 的底数必须大于 0 且不等于 1，而不是 1"},
        {"ValueError: the xmax (100%) of PercentFormatter cannot be 0", "ValueError: PercentFormatter 的 xmax（100%）不能为 0"},
        {"ValueError: the tick label format '{y}' cannot label a number: KeyError: 'y'",
         "ValueError: 刻度标签格式 '{y}' 无法标注数字：KeyError: 'y'"},
        {"KeyError: 'linewidth'", "KeyError: 'linewidth'"},
        {"", ""},
    };
    for (const Case &c : cases) EXPECT_EQ(engineWords(c.text), c.text) << "no translator";
    QTranslator zh;
    ASSERT_TRUE(zh.load(":/lang/zh-CN.qm"));
    QCoreApplication::installTranslator(&zh);
    for (const Case &c : cases) EXPECT_EQ(engineWords(c.text), c.chinese) << c.text.toStdString();
    QCoreApplication::removeTranslator(&zh);
}

// Figures made at a resolution other than 100 dots per inch (the settings' figdpi)
// keep their size when their record is applied (the canvas setter's OK, a paste) and
// through their file: the canvas, sized at 100 pixels per inch, gave the figure the
// widget's size at its own resolution, so a figure at 150 dpi came back at two thirds
// of its size each time.
TEST(FigureFile, AFigureAtAnotherResolutionKeepsItsSizeWhenItsRecordIsAppliedAndReopened)
{
    Record *settings = baseconfig().section(QStringLiteral("matplotlib"));
    ASSERT_NE(settings, nullptr);
    const Record saved = *settings;
    struct Restore {
        Record *s;
        Record saved;
        ~Restore() { *s = saved; }
    } restore{settings, saved};
    velmora::test::TempDir dir;
    for (const int dpi : {150, 72, 100}) {
        SCOPED_TRACE(dpi);
        settings->insert(QStringLiteral("figdpi"), dpi);
        FigureGuard w(newFigure());
        ASSERT_EQ(w->fig()->get_dpi(), dpi);
        QApplication::processEvents();
        const auto size = w->fig()->get_size_inches();
        Record r = w->setupio().getfigureparm(w->setupio().isgrid());
        w->setupio().setFigureParam(r);
        QApplication::processEvents();
        EXPECT_NEAR(w->fig()->get_size_inches().first, size.first, 0.01);
        EXPECT_NEAR(w->fig()->get_size_inches().second, size.second, 0.01);
        EXPECT_NEAR(w->canvas()->width(), size.first * dpi, 1);

        // A size chosen in the canvas setter, then the file read back twice.
        r.insert("figsize", List{20.0, 15.0});
        w->setupio().setFigureParam(r);
        QApplication::processEvents();
        const QString path = dir.file(QStringLiteral("dpi%1.vlmfig").arg(dpi));
        w->exportvlmfigAs(path);
        FigureGuard b(reopen(path));
        QApplication::processEvents();
        const QString again = dir.file(QStringLiteral("dpi%1b.vlmfig").arg(dpi));
        b->exportvlmfigAs(again);
        FigureGuard c(reopen(again));
        QApplication::processEvents();
        for (Fig2DCore *f : {w.w.data(), b.w.data(), c.w.data()}) {
            EXPECT_NEAR(f->fig()->get_size_inches().first, 20.0 / 2.54, 0.01);
            EXPECT_NEAR(f->fig()->get_size_inches().second, 15.0 / 2.54, 0.01);
        }
    }
}

TEST(FigureFile, MarginsSetInTheSubplotDialogStayAndAreReadBack)
{
    // The figure laid itself out again at every draw, over what the dialog had set: the
    // margins sprang back, the project was not told of a change, and a saved figure
    // reopened laid out anew.
    velmora::test::TempDir dir;
    FigureGuard a(newFigure("figure1"));
    a->canvas()->draw();
    int edits = 0;
    QObject::connect(a.w, &Fig2DCore::editedSignal, [&edits] { ++edits; });
    a->actioncontainer.value("Subplots")->trigger();
    auto *dialog = a->toolbar()->findChild<QDialog *>("SubplotTool");
    ASSERT_TRUE(dialog && dialog->isVisible());
    const struct {
        const char *box;
        double value;
    } margins[] = {{"spin_left", 0.3}, {"spin_right", 0.8}, {"spin_top", 0.7}, {"spin_bottom", 0.25}, {"spin_wspace", 0.5}};
    for (const auto &m : margins) dialog->findChild<QDoubleSpinBox *>(m.box)->setValue(m.value);
    QApplication::processEvents();
    a->canvas()->draw();
    auto expectMargins = [](Fig2DCore &w) {
        const plot::SubplotParams &sp = w.fig()->subplotpars();
        EXPECT_DOUBLE_EQ(sp.left, 0.3);
        EXPECT_DOUBLE_EQ(sp.right, 0.8);
        EXPECT_DOUBLE_EQ(sp.top, 0.7);
        EXPECT_DOUBLE_EQ(sp.bottom, 0.25);
        EXPECT_DOUBLE_EQ(sp.wspace, 0.5);
        // The axes stand where the margins put them (matplotlib: 0.3 + 0.5 / 2.5 * 0.5).
        const plot::Bbox p = w.setupio().axes("ax0")->get_position();
        EXPECT_NEAR(p.x0, 0.3, 1e-12);
        EXPECT_NEAR(p.x1, 0.3 + 0.5 / 2.5, 1e-12);
        EXPECT_NEAR(p.y0, 0.25, 1e-12);
    };
    {
        SCOPED_TRACE("shown");
        expectMargins(*a);
    }
    EXPECT_GT(edits, 0);
    const QString path = dir.file("one.vlmfig");
    a->exportvlmfigAs(path);
    FigureGuard b(reopen(path));
    b->canvas()->draw();
    {
        SCOPED_TRACE("reopened");
        expectMargins(*b);
    }
    // A twin added later keeps them too (it laid the figure out once, over them).
    b->figtree->setCurrentItem(b->mapobjtoitem("ax0"));
    ASSERT_TRUE(b->addtwinax("x"));
    b->canvas()->draw();
    {
        SCOPED_TRACE("twin added");
        expectMargins(*b);
    }

    // "Tight layout" hands the layout back to the figure, which lays itself out again.
    dialog->findChild<QPushButton *>("pbt_tight")->click();
    a->setupio().axes("ax0")->set_ylabel("a label\nof two lines");
    a->canvas()->draw();
    EXPECT_GT(a->fig()->subplotpars().left, 0.05);
    EXPECT_LT(a->fig()->subplotpars().left, 0.3);
    EXPECT_TRUE(a->fig()->get_tight_layout());
    // Opened again, the dialog shows the margins the figure has now.
    dialog->close();
    a->actioncontainer.value("Subplots")->trigger();
    EXPECT_NEAR(dialog->findChild<QDoubleSpinBox *>("spin_left")->value(), a->fig()->subplotpars().left, 0.0005);
}

// Ticks set on an axes whose x axis a twin shares stay through the file: the twin
// shares them, so its record says them too and applying it on reopening keeps them
// (they went back to the automatic ticks).
TEST(FigureFile, TicksSetOnASharedAxisStayThroughTheFile)
{
    velmora::test::TempDir dir;
    FigureGuard a(richFigure("figure1"));
    FigureSetupRw &m = a->setupio();
    Record parm = m.axesparm("ax0").toRecord();
    Record x = parm.at("xaxisparm").toRecord();
    x.insert("xlocator", "MultipleLocator");
    x.insert("xlctvalue", Record{{"base", 0.5}});
    x.insert("xfmt", "PercentFormatter");
    x.insert("xfmtvalue", Record{{"xmax", 4}, {"decimals", 1}});
    parm.insert("xaxisparm", x);
    m.axsetter(parm, "ax0");
    const Record twinX = m.get_xaxisparm(m.axes("ax0_twinx"));
    EXPECT_EQ(twinX.at("xlocator"), Value("MultipleLocator"));
    EXPECT_EQ(twinX.at("xfmt"), Value("PercentFormatter"));
    const QString path = dir.file("one.vlmfig");
    a->exportvlmfigAs(path);
    FigureGuard b(reopen(path));
    plot::Axes *before = m.axes("ax0"), *after = b->setupio().axes("ax0");
    EXPECT_EQ(after->xaxis->get_major_locator()->class_name(), "MultipleLocator");
    EXPECT_EQ(after->xaxis->get_major_formatter()->class_name(), "PercentFormatter");
    QStringList shown, reopened;
    for (plot::Text *t : before->get_xticklabels()) shown << t->get_text();
    for (plot::Text *t : after->get_xticklabels()) reopened << t->get_text();
    EXPECT_EQ(reopened, shown);
    EXPECT_TRUE(shown.contains("50.0%")) << shown.join("|").toStdString();
}

// A super title the user clears in the canvas setter leaves the figure, and the figure
// saved and reopened shows none either (the cleared title stayed, and came back from
// the file).
TEST(FigureFile, ASuperTitleClearedInTheCanvasSetterIsGoneAndStaysGoneAfterReopening)
{
    velmora::test::TempDir dir;
    FigureGuard a(newFigure("figure1"));
    auto openSetter = [&](Fig2DCore &w) -> figureeditwidget::CanvasParmSetter * {
        emit w.figtree->itemDoubleClicked(w.figtree->topLevelItem(0), 0);
        EXPECT_NE(w.canvasditer, nullptr);
        return w.canvasditer;
    };
    auto shownTitle = [](Fig2DCore &w) {
        const plot::Text *t = w.fig()->get_suptitle();
        return t ? t->get_text() : QString();
    };
    {
        auto *d = openSetter(*a);
        ASSERT_NE(d, nullptr);
        QTest::keyClicks(d->setwidget->suptitleedit, QStringLiteral("Both runs"));
        d->bt_ok->click();
    }
    ASSERT_EQ(shownTitle(*a), "Both runs");
    {
        auto *d = openSetter(*a);
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->setwidget->suptitleedit->text(), "Both runs");
        d->setwidget->suptitleedit->setFocus();
        d->setwidget->suptitleedit->selectAll();
        QTest::keyClick(d->setwidget->suptitleedit, Qt::Key_Delete);
        d->bt_ok->click();
    }
    EXPECT_EQ(shownTitle(*a), QString());
    const QString path = dir.file("one.vlmfig");
    a->exportvlmfigAs(path);
    {
        const h5::File hf = h5::File::open(path);
        const Value sup = hf.root().group("figure1").attrs().readValue("figureparam").toRecord().value("suptitle");
        EXPECT_TRUE(!sup.isRecord() || sup.toRecord().value("label").asString().isEmpty()) << sup.repr().toStdString();
    }
    FigureGuard b(reopen(path));
    EXPECT_EQ(shownTitle(*b), QString());
    auto *d = openSetter(*b);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->setwidget->suptitleedit->text(), QString());
    d->bt_cancel->click();
}

// An axes record the axes refuse opens the figure without that axes' settings, says
// so, and writes the record again as read; the other axes, their elements and settings
// open as saved (the whole figure failed to open).
TEST(FigureFile, AnAxesRecordTheAxesRefuseIsReportedAndTheRestOpens)
{
    velmora::test::TempDir dir;
    FigureGuard a(richFigure("figure1"));
    const QString path = dir.file("one.vlmfig");
    a->exportvlmfigAs(path);
    struct Case {
        const char *what;
        std::function<void(Record &)> damage;
    };
    const Case cases[] = {
        {"a key missing", [](Record &face) { face.remove("titleColor"); }},
        {"a value of the wrong kind", [](Record &face) { face.insert("title", 5); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString copy = dir.file("damaged.vlmfig");
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(path, copy));
        Record damaged;
        {
            h5::File hf = h5::File::open(copy, h5::File::Mode::ReadWrite);
            const h5::Group g = hf.root().group("figure1/ax0");
            Record rec = g.attrs().readValue("axesparm").toRecord();
            Record face = rec.at("faceparm").toRecord();
            c.damage(face);
            rec.insert("faceparm", face);
            damaged = rec;
            g.attrs().writeJson("axesparm", rec);
        }
        QStringList problems;
        FigureGuard b(reopen(copy, &problems));
        ASSERT_EQ(problems.size(), 1) << problems.join("\n").toStdString();
        EXPECT_TRUE(problems[0].startsWith("ax0: ")) << problems[0].toStdString();
        EXPECT_EQ(b->setupio().axcount(), a->setupio().axcount());
        EXPECT_EQ(b->setupio().ax_artistlist("ax0"), QStringList{"note0"});
        EXPECT_EQ(b->setupio().axes("ax1")->get_title(), "right");
        EXPECT_EQ(b->setupio().text().size(), 1u);
        const QString again = dir.file("again.vlmfig");
        QFile::remove(again);
        b->exportvlmfigAs(again);
        const h5::File hf = h5::File::open(again);
        const QStringList groups = hf.root().childNames(h5::NodeKind::Group);
        ASSERT_EQ(groups.size(), 1);
        EXPECT_TRUE(hf.root().group(groups[0]).group("ax0").attrs().readValue("axesparm").toRecord().identical(damaged));
    }
}

// The same for a figure record the figure refuses: the axes and elements open, the
// refusal is said, and the record is written again as read.
TEST(FigureFile, AFigureRecordTheFigureRefusesIsReportedAndTheRestOpens)
{
    velmora::test::TempDir dir;
    FigureGuard a(richFigure("figure1"));
    const QString path = dir.file("one.vlmfig");
    a->exportvlmfigAs(path);
    Record damaged;
    {
        h5::File hf = h5::File::open(path, h5::File::Mode::ReadWrite);
        const h5::Group g = hf.root().group("figure1");
        damaged = g.attrs().readValue("figureparam").toRecord();
        ASSERT_FALSE(damaged.empty());
        damaged.remove("facecolor");
        g.attrs().writeJson("figureparam", damaged);
    }
    QStringList problems;
    FigureGuard b(reopen(path, &problems));
    ASSERT_EQ(problems.size(), 1) << problems.join("\n").toStdString();
    EXPECT_TRUE(problems[0].contains("facecolor")) << problems[0].toStdString();
    EXPECT_EQ(b->setupio().axcount(), a->setupio().axcount());
    EXPECT_EQ(b->setupio().ax_artistlist("ax0"), QStringList{"note0"});
    EXPECT_EQ(b->setupio().text().size(), 1u);
    const QString again = dir.file("again.vlmfig");
    b->exportvlmfigAs(again);
    const h5::File hf = h5::File::open(again);
    const QStringList groups = hf.root().childNames(h5::NodeKind::Group);
    ASSERT_EQ(groups.size(), 1);
    EXPECT_TRUE(hf.root().group(groups[0]).attrs().readValue("figureparam").toRecord().identical(damaged));
}
