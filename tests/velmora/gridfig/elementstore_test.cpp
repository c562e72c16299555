// How every data element kind of the 2-D figures stands in its group of a figure file:
// its data nodes are labelled frames of the shapes below, written before the element
// record ("artistinfo", "artisttype"), so a node that cannot be written leaves no half
// element (the bar set writes its record first); the record's keys stand in their
// order; and the group reads back into an element of the same data.
//
// Fixtures: each case writes a small figure file of its own (<kind>.vlmfig, one figure
// group holding one axes group with the element's group). With the environment variable
// VELMORA_ELEMENT_FIXTURES set to a directory the files are kept there, to be looked at
// with h5dump.
#include "distfixture.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmbarpatch.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmbox.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmcolormesh.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmcontour.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmevchart.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmframehstg.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmheatmap.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmhist2d.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmhistpatch.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmimshow.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmkdepolygon.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmpie.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmstackpg.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmviolin.h"
#include "velmora/utils/vlmbase/vlmtbdict.h"

#include "core/errors.h"
#include "frame/dataframe.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <map>

namespace velmora::vlmfig::test {
namespace {

using Shape = std::pair<qint64, qint64>;   // rows, columns

struct StoreCase {
    const char *kind;
    std::function<std::shared_ptr<VlmDataArtist>(plot::Axes *)> make;
    QStringList keys;                                  // "artistinfo", in order
    std::vector<std::pair<QString, Shape>> nodes;      // data nodes, in writing order
    bool recordFirst = false;                          // the bar set: record, then nodes
};

const Columns kCols{{1, 2, 3, 4, 5}, {2, 3, 5, 7, 11}};
const Matrix kGrid{{1, 2, 3}, {4, 5, 7}};   // 2 rows, 3 columns

std::vector<StoreCase> cases()
{
    const QStringList common{"objtype", "name", "plotparm", "axobname"};
    return {
        {"box",
         [](plot::Axes *ax) {
             return std::make_shared<VlmBoxPatch>("box1", kCols, ax, QStringList{"a", "b"}, Record{},
                                                  Record{{"notch", false}, {"showmeans", true}, {"vert", true}});
         },
         {"objtype", "name", "longnames", "plotparm", "axobname", "initparm"},
         {{"zdata", {5, 2}}}},
        {"violin", [](plot::Axes *ax) { return std::make_shared<VlmViolin>("violin0", kCols, ax, Record{}, QStringList{"a", "b"}); },
         {"objtype", "name", "plotparm", "axobname", "longname"},
         {{"zdata", {5, 2}}}},
        {"kdePolygon",
         [](plot::Axes *ax) {
             auto k = std::make_shared<VlmKDEPolygons>("kde1", ax, kCols, QStringList{"a", "b"}, QStringList{"", ""});
             k->create();
             return k;
         },
         {"objtype", "name", "plotparm", "axobname", "longnames", "units", "kdebw"},
         {{"zdata", {5, 2}}, {"kdedata", {-1, 4}}}},
        {"ev",
         [](plot::Axes *ax) {
             VlmEvent::askOrientation() = [] { return std::optional<QString>("horizontal"); };
             auto e = std::make_shared<VlmEvent>("ev1", kCols, ax, QStringList{"a", "b"});
             e->create();
             return e;
         },
         {"objtype", "name", "longnames", "plotparm", "axobname", "orientation"},
         {{"zdata", {5, 2}}}},
        {"histpatch",
         [](plot::Axes *ax) {
             return std::make_shared<VlmHistPatch>("histpatch0", std::vector<double>{1, 2, 2, 3, 3, 3}, ax, "Y", "",
                                                   Record{}, "vertical", "#1f77b4ff", std::vector<double>{1, 1, 2, 1, 1, 1});
         },
         {"objtype", "name", "plotparm", "initcolor"},
         {{"ydata", {6, 1}}, {"weightdata", {6, 1}}}},
        {"Hist2d",
         [](plot::Axes *ax) {
             return std::make_shared<VlmHist2d>("histmesh1", kCols[0], kCols[1], ax, Record{}, QStringList{"a", "b"});
         },
         {"objtype", "name", "longnames", "plotparm", "axobname"},
         {{"xdata", {5, 1}}, {"ydata", {5, 1}}}},
        {"histmesh", [](plot::Axes *ax) { return std::make_shared<VlmFrmeHist>("qm1", kGrid, ax); }, common, {{"zdata", {2, 3}}}},
        {"QuadContourSet", [](plot::Axes *ax) { return std::make_shared<VlmContour>("qcs1", kGrid, ax); }, common, {{"zdata", {2, 3}}}},
        {"QuadContourSetfill", [](plot::Axes *ax) { return std::make_shared<VlmContourShade>("qscf1", kGrid, ax); }, common,
         {{"zdata", {2, 3}}}},
        {"quadmesh", [](plot::Axes *ax) { return std::make_shared<VlmImshow>("image1", kGrid, ax); },
         {"objtype", "name", "plotparm", "axobname", "extent"},
         {{"zdata", {2, 3}}}},
        {"colormesh",
         [](plot::Axes *ax) {
             MeshData d{kGrid, MeshLabels{{1, 2, 3}, std::nullopt}, MeshLabels{{}, QStringList{"r1", "r2"}}};
             return std::make_shared<VlmColormesh>("mesh1", d, Record{{"x", "First Row"}}, ax, Record{});
         },
         {"objtype", "name", "plotparm", "axobname", "initparm"},
         {{"zdata", {2, 3}}, {"xdata", {3, 1}}, {"ydata", {2, 1}}}},
        {"stackpolygon",
         [](plot::Axes *ax) { return std::make_shared<VlmStackPg>("pg1", std::vector<double>{1, 2, 3, 4, 5}, kCols, ax, QStringList{"a", "b"}); },
         {"objtype", "name", "plotparm", "axobname", "longnames"},
         {{"xdata", {5, 1}}, {"ydata", {5, 2}}}},
        {"pie",
         [](plot::Axes *ax) {
             return std::make_shared<VlmPie>("pie0", QStringList{"a", "b", "c"}, std::vector<double>{1, 2, 3}, ax, Record{}, Record{{"autopct", "%1.1f%%"}});
         },
         {"objtype", "name", "plotparm", "initparm", "axobname"},
         {{"xdata", {3, 1}}, {"ydata", {3, 1}}}},
        {"barpatchsets",
         [](plot::Axes *ax) {
             BarData d;
             d.x = {1, 2, 3};
             d.y = {{1, 2, 3}, {3, 2, 1}};
             d.yerr = {{0.1, 0.2, 0.3}, {0.1, 0.1, 0.1}};
             return std::make_shared<VlmBarpatch>("barpatch1", d, ax, false, "vertical", QStringList{"a", "b"}, QStringList{"x"});
         },
         {"objtype", "name", "plotparm", "axobname", "xnames", "ynames", "orientation", "stacked", "datalabel"},
         {{"xdata", {3, 1}}, {"ydata", {3, 2}}, {"yerrdata", {3, 2}}},
         true},
    };
}

// The element of the name on the axes, or null when the figure holds none.
VlmArtistPtr elementOrNull(const Fig2DCore &w, const QString &ax, const QString &name)
{
    try {
        return w.element(ax, name);
    } catch (const KeyError &) {
        return nullptr;
    }
}

struct ElementStore : DistFigure {
    // The figure file of one element: figure group "fig", axes group "ax0", element group.
    QString fixture(const QString &kind)
    {
        const QByteArray keep = qgetenv("VELMORA_ELEMENT_FIXTURES");
        if (keep.isEmpty()) return dir.file(kind + ".vlmfig");
        QDir().mkpath(QString::fromLocal8Bit(keep));
        return QDir(QString::fromLocal8Bit(keep)).filePath(kind + ".vlmfig");
    }
};

TEST_F(ElementStore, EveryKindWritesItsNodesAndRecordInOrder)
{
    for (const StoreCase &c : cases()) {
        SCOPED_TRACE(c.kind);
        std::shared_ptr<VlmDataArtist> el = c.make(ax0);
        if (el->plotparm().empty()) el->plot();
        el->setAxobname("ax0");
        ASSERT_EQ(el->artisttype(), QString::fromLatin1(c.kind));
        {
            h5::File hf = h5::File::create(fixture(c.kind));
            const h5::Group g = hf.root().createGroup("fig").createGroup("ax0").createGroup(el->name());
            el->save(hf, g);
            // The record's keys, in order.
            const Record info = g.attrs().readValue("artistinfo").toRecord();
            QStringList keys;
            for (const auto &[k, v] : info) keys << k;
            EXPECT_EQ(keys, c.keys);
            EXPECT_EQ(g.attrs().readText("artisttype"), QString::fromLatin1(c.kind));
            EXPECT_FALSE(info.value("objtype").isNull());
            // The data nodes and nothing else, each a labelled frame of its shape.
            QStringList want;
            for (const auto &[node, shape] : c.nodes) want << node;
            QStringList have = g.childNames(h5::NodeKind::Group);
            want.sort();
            have.sort();
            EXPECT_EQ(have, want);
            EXPECT_TRUE(g.childNames(h5::NodeKind::Dataset).isEmpty());
            for (const auto &[node, shape] : c.nodes) {
                SCOPED_TRACE(node.toStdString());
                const frame::DataFrame df = readframe(g, node);
                if (shape.first >= 0) {
                    EXPECT_EQ(df.rows(), shape.first);
                }
                EXPECT_EQ(df.cols(), shape.second);
                for (qint64 j = 0; j < df.cols(); ++j) EXPECT_EQ(df.columns().at(j), frame::Scalar(j));
            }
        }
        // The order: a first node that cannot be written (its name taken by an array) leaves no
        // element record, but for the bar set, whose record comes first.
        {
            h5::File hf = h5::File::create(dir.file(QString::fromLatin1(c.kind) + "_blocked.h5"));
            const h5::Group g = hf.root().createGroup(el->name());
            g.createArray(c.nodes.front().first, std::vector<double>{1});
            EXPECT_ANY_THROW(el->save(hf, g));
            EXPECT_EQ(g.attrs().contains("artistinfo"), c.recordFirst);
            EXPECT_EQ(g.attrs().contains("artisttype"), c.recordFirst);
        }
        // And it reads back: an element of the kind, named and drawn.
        {
            const h5::File hf = h5::File::open(fixture(c.kind));
            const h5::Group g = hf.root().group("fig").group("ax0").group(el->name());
            VlmArtistPtr back = artistobj().make(c.kind);
            back->load(ax1, hf, g);
            EXPECT_EQ(back->name(), el->name());
            EXPECT_TRUE(back->drawn());
            EXPECT_EQ(back->plotparm(), el->plotparm());
            EXPECT_TRUE(back->loadrefusal().isEmpty());
            back->remove();
        }
        el->remove();
    }
}

// Files of the earlier layout (bare arrays, the record before the nodes) still open.
TEST_F(ElementStore, BareArraysOfEarlierFilesAreRead)
{
    auto el = std::make_shared<VlmHist2d>("histmesh1", kCols[0], kCols[1], ax0, Record{}, QStringList{"a", "b"});
    el->create();
    const h5::File hf = h5::File::create(dir.file("old.h5"));
    const h5::Group g = hf.root().createGroup("el");
    g.attrs().writeJson("artistinfo", Record{{"objtype", "Hist2d"}, {"name", "histmesh1"}, {"plotparm", el->plotparm()},
                                             {"longnames", List{"a", "b"}}, {"axobname", "ax0"}});
    g.attrs().writeText("artisttype", "Hist2d");
    g.createArray("xdata", kCols[0]);
    g.createArray("ydata", kCols[1]);
    VlmHist2d back;
    back.load(ax1, hf, g);
    EXPECT_EQ(back.xdata(), kCols[0]);
    EXPECT_EQ(back.ydata(), kCols[1]);
    EXPECT_EQ(back.longnames(), (QStringList{"a", "b"}));
}

// A stored record the drawing refuses keeps the element: drawn as a new one, holding
// the stored record (saved again as it was), the reason in the log and in what the
// window tells of its reading.
TEST_F(ElementStore, RefusedRecordKeepsTheElement)
{
    auto box = std::make_shared<VlmBoxPatch>("box1", kCols, ax0, QStringList{"a", "b"}, Record{},
                                             Record{{"notch", false}, {"showmeans", true}, {"vert", true}});
    box->create();
    w->addartist(ax0, box);
    const QString path = dir.file("refused.vlmfig");
    ASSERT_EQ(w->exportvlmfigAs(path), path);
    Record bad = box->plotparm();
    {
        h5::File hf = h5::File::open(path, h5::File::Mode::ReadWrite);
        const h5::Group g = hf.root().group(hf.root().childNames(h5::NodeKind::Group).front()).group("ax0").group("box1");
        Record info = g.attrs().readValue("artistinfo").toRecord();
        Record boxpart = bad.at("box").toRecord();
        boxpart.insert("linewidth", -5);
        bad.insert("box", boxpart);
        info.insert("plotparm", bad);
        g.attrs().writeJson("artistinfo", info);
    }
    LogLines log;
    const h5::File hf = h5::File::open(path);
    WindowGuard back(new Fig2DCore);
    const QStringList left = back->loadfig(hf, hf.root().group(hf.root().childNames(h5::NodeKind::Group).front()));
    EXPECT_TRUE(left.isEmpty()) << left.join("; ").toStdString();
    auto el = std::dynamic_pointer_cast<VlmBoxPatch>(back->element("ax0", "box1"));
    ASSERT_TRUE(el);
    EXPECT_TRUE(el->drawn());
    EXPECT_EQ(el->artist().boxes.size(), 2u);
    EXPECT_EQ(el->plotparm(), bad);
    ASSERT_EQ(back->loadrefusals().size(), 1);
    EXPECT_TRUE(back->loadrefusals().front().startsWith("box1: "));
    EXPECT_FALSE(el->loadrefusal().isEmpty());
    EXPECT_TRUE(log.contains(el->loadrefusal()));
    EXPECT_TRUE(log.contains("newparm has error, return old parm"));
}

// A stored record its editor cannot show: a double-click on the element's node says so,
// once, and does not go on to say the element has no settings editor.
TEST_F(ElementStore, ADoubleClickOnARecordItsEditorCannotShowSaysSoOnce)
{
    auto box = std::make_shared<VlmBoxPatch>("box1", kCols, ax0, QStringList{"a", "b"}, Record{},
                                             Record{{"notch", false}, {"showmeans", true}, {"vert", true}});
    box->create();
    w->addartist(ax0, box);
    const QString path = dir.file("unshown.vlmfig");
    ASSERT_EQ(w->exportvlmfigAs(path), path);
    {
        h5::File hf = h5::File::open(path, h5::File::Mode::ReadWrite);
        const h5::Group g = hf.root().group(hf.root().childNames(h5::NodeKind::Group).front()).group("ax0").group("box1");
        Record info = g.attrs().readValue("artistinfo").toRecord();
        Record bad = info.at("plotparm").toRecord();
        bad.remove("box");
        info.insert("plotparm", bad);
        g.attrs().writeJson("artistinfo", info);
    }
    const h5::File hf = h5::File::open(path);
    WindowGuard back(new Fig2DCore);
    back->loadfig(hf, hf.root().group(hf.root().childNames(h5::NodeKind::Group).front()));
    back->show();
    QStringList said;
    QTimer answer;   // the window's own boxes wait for an answer
    QObject::connect(&answer, &QTimer::timeout, [&said] {
        if (auto *b = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            said << b->text();
            b->close();
        }
    });
    answer.start(10);
    QTreeWidgetItem *node = back->mapobjtoitem(QStringLiteral("ax0"), QStringLiteral("box1"));
    ASSERT_NE(node, nullptr);
    back->figtree->setCurrentItem(node);
    emit back->figtree->itemDoubleClicked(node, 0);
    QApplication::processEvents();
    for (QMessageBox *b : back->findChildren<QMessageBox *>())
        if (b->isVisible()) {
            said << b->text();
            b->close();
        }
    ASSERT_EQ(said.size(), 1) << said.join(" | ").toStdString();
    EXPECT_TRUE(said.front().startsWith("The settings of box1 cannot be shown: ")) << said.front().toStdString();
}

// A stored "plotparm" that is no record: most kinds are drawn as a new one and write
// the stored value again as it was; the pie and the density curves cannot be read
// without one and are left out; the histogram draws a new record for none and leaves
// the element out for a value of another kind.
TEST_F(ElementStore, AStoredRecordThatIsNoRecordKeepsOrLeavesOutTheElement)
{
    enum Outcome { kept, fresh, leftout };
    const std::map<QString, std::pair<Outcome, Outcome>> outcome{   // for none, for a list
        {"kdePolygon", {leftout, leftout}}, {"pie", {leftout, leftout}}, {"histpatch", {fresh, leftout}}};
    for (const StoreCase &c : cases()) {
        for (const Value &stored : {Value(), Value(List{1})}) {
            SCOPED_TRACE(std::string(c.kind) + " " + stored.repr().toStdString());
            const auto it = outcome.find(QString::fromLatin1(c.kind));
            const Outcome want = it == outcome.end() ? kept : (stored.isNull() ? it->second.first : it->second.second);
            WindowGuard a(emptyFigure(c.kind));
            plot::Axes *ax = a->setupio().axes("ax0");
            std::shared_ptr<VlmDataArtist> el = c.make(ax);
            if (!el->drawn()) el->plot();
            const QString name = a->addartist(ax, el);
            const QString path = dir.file(QString::fromLatin1(c.kind) + "_noparm.vlmfig");
            ASSERT_EQ(a->exportvlmfigAs(path), path);
            QString storedText;
            {
                h5::File hf = h5::File::open(path, h5::File::Mode::ReadWrite);
                const h5::Group g = hf.root().group(hf.root().childNames(h5::NodeKind::Group).front()).group("ax0").group(name);
                Record info = g.attrs().readValue("artistinfo").toRecord();
                info.insert("plotparm", stored);
                g.attrs().writeJson("artistinfo", info);
                storedText = g.attrs().readText("artistinfo");
            }
            const h5::File hf = h5::File::open(path);
            WindowGuard back(new Fig2DCore);
            const QStringList left = back->loadfig(hf, hf.root().group(hf.root().childNames(h5::NodeKind::Group).front()));
            const VlmArtistPtr read = elementOrNull(*back, "ax0", name);
            if (want == leftout) {
                EXPECT_FALSE(read);
                ASSERT_EQ(left.size(), 1);
                EXPECT_TRUE(left.front().contains("plotparm")) << left.front().toStdString();
                continue;
            }
            EXPECT_TRUE(left.isEmpty()) << left.join("; ").toStdString();
            ASSERT_TRUE(read);
            EXPECT_TRUE(read->drawn());
            if (want == fresh) {
                EXPECT_TRUE(back->loadrefusals().isEmpty());
                EXPECT_TRUE(read->plotparm().contains("bins"));
                continue;
            }
            ASSERT_EQ(back->loadrefusals().size(), 1);
            EXPECT_TRUE(back->loadrefusals().front().contains("plotparm")) << back->loadrefusals().front().toStdString();
            const QString again = dir.file(QString::fromLatin1(c.kind) + "_noparm_again.vlmfig");
            ASSERT_EQ(back->exportvlmfigAs(again), again);
            const h5::File hf2 = h5::File::open(again);
            const h5::Group fg = hf2.root().group(hf2.root().childNames(h5::NodeKind::Group).front());
            EXPECT_EQ(fg.group("ax0").group(name).attrs().readText("artistinfo"), storedText);
        }
    }
}

// A 2-D or frame histogram whose stored record holds a normalisation, colour map, bar
// placement or bins its drawing cannot take is left out; one refused in another key
// (the bar label's size) keeps the element, drawn as a new one.
TEST_F(ElementStore, AGridHistogramIsLeftOutOnlyForTheKeysItsDrawingReads)
{
    for (const StoreCase &c : cases()) {
        const QString kind = QString::fromLatin1(c.kind);
        if (kind != u"Hist2d" && kind != u"histmesh") continue;
        const struct {
            const char *key;
            Value bad;
            bool leftout;
        } spoils[]{
            {"norm", Value(Record{{"normtype", "NoNorm"}, {"value", Record{}}}), true},
            {"cmap", Value(Record{{"name", "no such map"}, {"lut", 256}}), true},
            {"fraction", Value(-1), true},
            {"density", Value(List{1}), true},
            {"fontsize_yl", Value(-4), false},
        };
        for (const auto &sp : spoils) {
            SCOPED_TRACE(kind.toStdString() + " " + sp.key);
            WindowGuard a(emptyFigure(c.kind));
            plot::Axes *ax = a->setupio().axes("ax0");
            std::shared_ptr<VlmDataArtist> el = c.make(ax);
            if (!el->drawn()) el->plot();
            const QString name = a->addartist(ax, el);
            const QString path = dir.file(kind + "_spoilt.vlmfig");
            ASSERT_EQ(a->exportvlmfigAs(path), path);
            {
                h5::File hf = h5::File::open(path, h5::File::Mode::ReadWrite);
                const h5::Group g = hf.root().group(hf.root().childNames(h5::NodeKind::Group).front()).group("ax0").group(name);
                Record info = g.attrs().readValue("artistinfo").toRecord();
                Record parm = info.at("plotparm").toRecord();
                parm.insert(sp.key, sp.bad);
                info.insert("plotparm", parm);
                g.attrs().writeJson("artistinfo", info);
            }
            const h5::File hf = h5::File::open(path);
            WindowGuard back(new Fig2DCore);
            const QStringList left = back->loadfig(hf, hf.root().group(hf.root().childNames(h5::NodeKind::Group).front()));
            const VlmArtistPtr read = elementOrNull(*back, "ax0", name);
            EXPECT_EQ(!read, sp.leftout);
            EXPECT_EQ(left.size(), sp.leftout ? 1 : 0) << left.join("; ").toStdString();
            if (read) {
                EXPECT_TRUE(read->drawn());
                EXPECT_EQ(back->loadrefusals().size(), 1);
            }
        }
    }
}

// Drawing options stored beside the record ("initparm", the bars' and event rasters'
// "orientation"), changed in the file or taken away. What each kind makes of them:
// - kept: drawn with the options of a new one, the stored ones written again byte for
//   byte and handed to copies, the reason said and logged (bars of an orientation they
//   cannot take would show no bar; the heat map's cell format writes no number);
// - drawn: options the kind draws from as they stand (a box plot without "showmeans"
//   draws as boxplot's default does: no means);
// - left out: the figure opens without the element, and says why.
TEST_F(ElementStore, StoredDrawingOptionsKeepDrawOrLeaveOutTheElement)
{
    const MeshData mesh{kGrid, MeshLabels{{1, 2, 3}, std::nullopt}, MeshLabels{{}, QStringList{"r1", "r2"}}};
    const auto box = [](plot::Axes *ax) -> std::shared_ptr<VlmDataArtist> {
        auto b = std::make_shared<VlmBoxPatch>("box1", kCols, ax, QStringList{"a", "b"}, Record{},
                                               Record{{"notch", false}, {"showmeans", true}, {"vert", true}});
        b->create();
        return b;
    };
    const auto pie = [](plot::Axes *ax) -> std::shared_ptr<VlmDataArtist> {
        auto p = std::make_shared<VlmPie>("pie0", QStringList{"a", "b", "c"}, std::vector<double>{1, 2, 3}, ax, Record{},
                                          Record{{"autopct", "%1.1f%%"}});
        p->create();
        return p;
    };
    const auto colormesh = [&](plot::Axes *ax) -> std::shared_ptr<VlmDataArtist> {
        auto m = std::make_shared<VlmColormesh>("mesh1", mesh, Record{{"x", "First Row"}}, ax, Record{});
        m->plot();
        return m;
    };
    const auto heatmesh = [&](plot::Axes *ax) -> std::shared_ptr<VlmDataArtist> {
        auto m = std::make_shared<VlmHeatmap>("qm1", mesh, Record{{"annot", true}, {"fmt", ".2f"}}, ax, Record{});
        m->plot();
        return m;
    };
    const auto bars = [](plot::Axes *ax) -> std::shared_ptr<VlmDataArtist> {
        BarData d;
        d.x = {1, 2, 3};
        d.y = {{1, 2, 3}};
        auto b = std::make_shared<VlmBarpatch>("barpatch1", d, ax, false, "vertical", QStringList{"a"}, QStringList{"x"});
        b->create();
        return b;
    };
    const auto events = [](plot::Axes *ax) -> std::shared_ptr<VlmDataArtist> {
        VlmEvent::askOrientation() = [] { return std::optional<QString>("vertical"); };
        auto e = std::make_shared<VlmEvent>("ev1", kCols, ax, QStringList{"a", "b"});
        e->create();
        return e;
    };
    enum Outcome { kept, drawn, leftout };
    const std::optional<Value> gone;   // the key taken away
    const struct {
        const char *what;
        std::function<std::shared_ptr<VlmDataArtist>(plot::Axes *)> make;
        const char *key;
        std::optional<Value> stored;
        Outcome outcome;
    } cases[]{
        {"box without showmeans and vert", box, "initparm", Value(Record{{"notch", false}}), drawn},
        {"box of options that are a list", box, "initparm", Value(List{"notch"}), leftout},
        {"box without options", box, "initparm", gone, leftout},
        {"pie of a number for its format", pie, "initparm", Value(Record{{"autopct", 5}}), leftout},
        {"pie of options that are none", pie, "initparm", Value(), leftout},
        {"pie without options", pie, "initparm", gone, leftout},
        {"colour mesh of options that are a list", colormesh, "initparm", Value(List{"First Row"}), leftout},
        {"colour mesh of options that are none", colormesh, "initparm", Value(), leftout},
        {"colour mesh without options", colormesh, "initparm", gone, leftout},
        {"heat map of a format that writes no number", heatmesh, "initparm", Value(Record{{"annot", true}, {"fmt", 5}}), kept},
        {"bars of no orientation they know", bars, "orientation", Value("diagonal"), kept},
        {"bars without an orientation", bars, "orientation", gone, leftout},
        {"events of no orientation they know", events, "orientation", Value(5), leftout},
        {"events without an orientation", events, "orientation", gone, leftout},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WindowGuard a(emptyFigure("options"));
        plot::Axes *ax = a->setupio().axes("ax0");
        std::shared_ptr<VlmDataArtist> el = c.make(ax);
        const QString name = a->addartist(ax, el);
        const QString path = dir.file(QString::fromLatin1(c.what).replace(' ', '_') + ".vlmfig");
        ASSERT_EQ(a->exportvlmfigAs(path), path);
        QString storedText;
        {
            h5::File hf = h5::File::open(path, h5::File::Mode::ReadWrite);
            const h5::Group g = hf.root().group(hf.root().childNames(h5::NodeKind::Group).front()).group("ax0").group(name);
            Record info = g.attrs().readValue("artistinfo").toRecord();
            if (c.stored) info.insert(c.key, *c.stored);
            else info.remove(c.key);
            g.attrs().writeJson("artistinfo", info);
            storedText = g.attrs().readText("artistinfo");
        }
        LogLines log;
        const h5::File hf = h5::File::open(path);
        WindowGuard back(new Fig2DCore);
        const QStringList left = back->loadfig(hf, hf.root().group(hf.root().childNames(h5::NodeKind::Group).front()));
        const VlmArtistPtr read = elementOrNull(*back, "ax0", name);
        if (c.outcome == leftout) {
            EXPECT_FALSE(read);
            ASSERT_EQ(left.size(), 1) << left.join("; ").toStdString();
            EXPECT_TRUE(left.front().contains(c.key)) << left.front().toStdString();
            continue;
        }
        EXPECT_TRUE(left.isEmpty()) << left.join("; ").toStdString();
        ASSERT_TRUE(read);
        EXPECT_TRUE(read->drawn());
        if (c.outcome == drawn) {
            EXPECT_TRUE(back->loadrefusals().isEmpty()) << back->loadrefusals().join("; ").toStdString();
            auto b = std::dynamic_pointer_cast<VlmBoxPatch>(read);
            ASSERT_TRUE(b);
            EXPECT_TRUE(b->artist().means.empty());
        } else {
            ASSERT_EQ(back->loadrefusals().size(), 1);
            EXPECT_TRUE(back->loadrefusals().front().contains(c.key)) << back->loadrefusals().front().toStdString();
            EXPECT_TRUE(log.contains("newparm has error, return old parm"));
        }
        // Written again as read, and a copy (the element clipboard's too) keeps them.
        const VlmArtistPtr copy = read->detach()->copy(back->setupio().axes("ax1"));
        back->addartist(back->setupio().axes("ax1"), copy);
        const QString again = dir.file(QString::fromLatin1(c.what).replace(' ', '_') + "_again.vlmfig");
        ASSERT_EQ(back->exportvlmfigAs(again), again);
        const h5::File hf2 = h5::File::open(again);
        const h5::Group fg = hf2.root().group(hf2.root().childNames(h5::NodeKind::Group).front());
        EXPECT_EQ(fg.group("ax0").group(name).attrs().readText("artistinfo"), storedText);
        const Value copies = fg.group("ax1").attrs().readValue("artistlist");
        ASSERT_EQ(copies.toList().size(), 1u);
        EXPECT_EQ(fg.group("ax1").group(copies.toList()[0].toString()).attrs().readValue("artistinfo").toRecord().value(c.key), *c.stored);
    }
}

// A box plot whose stored options are none asks them, as a new one does.
TEST_F(ElementStore, ABoxPlotStoredWithoutOptionsAsksThem)
{
    auto b = std::make_shared<VlmBoxPatch>("box1", kCols, ax0, QStringList{"a", "b"}, Record{},
                                           Record{{"notch", false}, {"showmeans", true}, {"vert", true}});
    b->create();
    w->addartist(ax0, b);
    const QString path = dir.file("box_none.vlmfig");
    ASSERT_EQ(w->exportvlmfigAs(path), path);
    {
        h5::File hf = h5::File::open(path, h5::File::Mode::ReadWrite);
        const h5::Group g = hf.root().group(hf.root().childNames(h5::NodeKind::Group).front()).group("ax0").group("box1");
        Record info = g.attrs().readValue("artistinfo").toRecord();
        info.insert("initparm", Value());
        g.attrs().writeJson("artistinfo", info);
    }
    int asked = 0;
    const VlmBoxPatch::InitAsk previous = VlmBoxPatch::askInitparm();
    VlmBoxPatch::askInitparm() = [&asked] {
        ++asked;
        return std::optional<Record>(Record{{"notch", false}, {"showmeans", false}, {"vert", false}});
    };
    const h5::File hf = h5::File::open(path);
    WindowGuard back(new Fig2DCore);
    const QStringList left = back->loadfig(hf, hf.root().group(hf.root().childNames(h5::NodeKind::Group).front()));
    VlmBoxPatch::askInitparm() = previous;
    EXPECT_TRUE(left.isEmpty()) << left.join("; ").toStdString();
    auto read = std::dynamic_pointer_cast<VlmBoxPatch>(back->element("ax0", "box1"));
    ASSERT_TRUE(read);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(read->initparm(), (Record{{"notch", false}, {"showmeans", false}, {"vert", false}}));
}

// Copies of the grid histograms draw from the source's data: nothing is duplicated.
TEST_F(ElementStore, GridHistogramCopiesShareTheirData)
{
    auto h = std::make_shared<VlmHist2d>("histmesh1", kCols[0], kCols[1], ax0, Record{}, QStringList{"a", "b"});
    h->create();
    auto hc = std::dynamic_pointer_cast<VlmHist2d>(h->copy(ax1));
    ASSERT_TRUE(hc);
    EXPECT_EQ(&hc->xdata(), &h->xdata());
    EXPECT_EQ(&hc->ydata(), &h->ydata());
    EXPECT_TRUE(hc->drawn());
    auto f = std::make_shared<VlmFrmeHist>("qm1", kGrid, ax0);
    f->create();
    auto fc = std::dynamic_pointer_cast<VlmFrmeHist>(f->copy(ax1));
    ASSERT_TRUE(fc);
    EXPECT_EQ(&fc->zdata(), &f->zdata());
    EXPECT_TRUE(fc->drawn());
    // The clipboard's undrawn copy too.
    auto detached = std::dynamic_pointer_cast<VlmHist2d>(h->detach());
    ASSERT_TRUE(detached);
    EXPECT_EQ(&detached->xdata(), &h->xdata());
}

// The colour-mapped grid elements keep their normalisation as a shared record whichever
// way they got it (drawn first, given a record, read from a file, copied), so that their
// editor holds the very record; the file holds it as a plain record.
TEST_F(ElementStore, ColourMappedElementsHoldTheirNormalisationShared)
{
    const Record logNorm{{"normtype", "LogNorm"}, {"value", Record{{"vmin", 0.5}, {"vmax", 4.0}}}};
    // The contours take a norm of their own levels' range (a colour bar needs two of them inside it).
    const Record linNorm{{"normtype", "Normalize"}, {"value", Record{{"vmin", 1.0}, {"vmax", 7.0}}}};
    const struct {
        const char *kind;
        std::function<std::shared_ptr<VlmDataArtist>(plot::Axes *)> make;
        const Record &norm;
    } kinds[] = {
        {"Hist2d", [](plot::Axes *ax) { return std::make_shared<VlmHist2d>("histmesh1", kCols[0], kCols[1], ax, Record{}, QStringList{"a", "b"}); }, logNorm},
        {"histmesh", [](plot::Axes *ax) { return std::make_shared<VlmFrmeHist>("qm1", kGrid, ax); }, logNorm},
        {"QuadContourSet", [](plot::Axes *ax) { return std::make_shared<VlmContour>("qcs1", kGrid, ax); }, linNorm},
        {"QuadContourSetfill", [](plot::Axes *ax) { return std::make_shared<VlmContourShade>("qscf1", kGrid, ax); }, linNorm},
        {"quadmesh", [](plot::Axes *ax) { return std::make_shared<VlmImshow>("image1", kGrid, ax); }, logNorm},
        {"colormesh",
         [](plot::Axes *ax) {
             MeshData d{kGrid, MeshLabels{{1, 2, 3}, std::nullopt}, MeshLabels{{}, QStringList{"r1", "r2"}}};
             return std::make_shared<VlmColormesh>("mesh1", d, Record{{"x", "First Row"}}, ax, Record{});
         },
         logNorm},
        {"heatmesh",
         [](plot::Axes *ax) {
             MeshData d{kGrid, MeshLabels{{1, 2, 3}, std::nullopt}, MeshLabels{{}, QStringList{"r1", "r2"}}};
             return std::make_shared<VlmHeatmap>("qm2", d, Record{{"annot", false}, {"fmt", ".2g"}}, ax, Record{});
         },
         logNorm},
    };
    for (const auto &[kind, make, norm] : kinds) {
        SCOPED_TRACE(kind);
        std::shared_ptr<VlmDataArtist> el = make(ax0);
        el->plot();
        EXPECT_TRUE(el->plotparm().at("norm").isShared());
        // Two reads of the record share the one normalisation.
        EXPECT_TRUE(Value::sameObject(el->plotparm().at("norm"), el->plotparm().at("norm")));

        Record given = el->plotparm();
        given.insert("norm", norm);   // a plain record
        ASSERT_TRUE(el->parmsetter(given)) << el->refusal().toStdString();
        EXPECT_TRUE(el->plotparm().at("norm").isShared());
        EXPECT_EQ(el->plotparm().at("norm"), Value(norm));

        auto copied = std::dynamic_pointer_cast<VlmDataArtist>(el->copy(ax1));
        ASSERT_TRUE(copied);
        EXPECT_TRUE(Value::sameObject(copied->plotparm().at("norm"), el->plotparm().at("norm")));
        copied->remove();

        const QString path = dir.file(QString::fromLatin1(kind) + "_norm.h5");
        {
            h5::File hf = h5::File::create(path);
            el->save(hf, hf.root().createGroup("el"));
        }
        const h5::File hf = h5::File::open(path);
        const Record info = hf.root().group("el").attrs().readValue("artistinfo").toRecord();
        EXPECT_FALSE(info.at("plotparm").toRecord().at("norm").isShared());
        EXPECT_EQ(info.at("plotparm").toRecord().at("norm"), Value(norm));
        VlmArtistPtr back = artistobj().make(kind);
        back->load(ax1, hf, hf.root().group("el"));
        EXPECT_TRUE(back->plotparm().at("norm").isShared());
        EXPECT_EQ(back->plotparm(), el->plotparm());
        back->remove();
        el->remove();
    }
}

} // namespace
} // namespace velmora::vlmfig::test
