// A stored record that the drawing refuses, when a figure file is opened: for every kind
// styled through a record of its own (line, band, stems, scatter, density scatter,
// ellipse) and the look of a span, the element is read, drawn as a new one, holds the
// stored record (written again as it was), and the window tells why, in the log too.
// A reference line whose look is refused, and a reference line, span, axes note or figure
// text whose drawing record is refused, are left out of the figure and kept in the file
// as they were read. Copies and pastes of kept elements keep the record.
#include "distfixture.h"

#include "velmora/apps/visualization/vlmfig/artist/linekinds.h"
#include "velmora/apps/visualization/vlmfig/artist/scatterkinds.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmbox.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmellipse.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmlinewithshade.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmscatter.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmscatterkde.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmstem.h"

#include "core/json.h"
#include "h5/h5.h"
#include "plot/text.h"

#include <QApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <functional>

namespace velmora::vlmfig::test {
namespace {

const std::vector<double> kX{0, 1, 2, 3, 4}, kY{1, 3, 2, 5, 4};

// A note as the text dialog makes one (annotation mode).
Record noteRecord()
{
    return Record{{"model", "annotation"},
                  {"value", Record{{"text", "peak"}, {"xy", List{0.3, 0.7}}, {"xytext", Value()}, {"color", "black"},
                                   {"fontdict", Record{{"size", 10}}}}}};
}

// The kind key of a case ("InfLine-pos" is an "InfLine").
QString kindOf(const char *c) { return QString::fromLatin1(c).section(u'-', 0, 0); }

struct RefusedCase {
    const char *kind;
    // Puts the element on ax0 of the window; its name there.
    std::function<QString(Fig2DCore &)> add;
    QString key;                                   // where the record stands in "artistinfo"
    std::function<Record(Record)> spoil;           // the record made one the drawing refuses
    bool leftout = false;                          // not drawn, kept in the file as read
};

template <class E>
QString added(Fig2DCore &w, std::shared_ptr<E> el)
{
    el->create();
    return w.addartist(w.setupio().axes("ax0"), el);
}

// One key of the record (or of a record inside it) given a value of the wrong kind.
std::function<Record(Record)> setting(const QString &key, const Value &v, const QString &inside = {})
{
    return [=](Record r) {
        if (inside.isEmpty()) {
            r.insert(key, v);
            return r;
        }
        Record part = r.at(inside).toRecord();
        part.insert(key, v);
        r.insert(inside, part);
        return r;
    };
}

std::vector<RefusedCase> cases()
{
    return {
        {"Line2d", [](Fig2DCore &w) { return added(w, std::make_shared<VlmLine2d>("line0", makeXYData(kX, kY), w.setupio().axes("ax0"))); },
         "plotparm", setting("linewidth", "wide")},
        {"Line2d_fill",
         [](Fig2DCore &w) {
             return added(w, std::make_shared<VlmLine2dfill>("errfill1", makeXYData(kX, kY, std::vector<double>(5, 0.5)),
                                                             w.setupio().axes("ax0")));
         },
         "plotparm", setting("linewidth", "wide", "lineparm")},
        {"stem", [](Fig2DCore &w) { return added(w, std::make_shared<VlmStem>("stem0", makeXYData(kX, kY), w.setupio().axes("ax0"))); },
         "plotparm", setting("markersize", "big", "markerparm")},
        {"scatter",
         [](Fig2DCore &w) { return added(w, std::make_shared<VlmScatter>("sc1", makeXYData(kX, kY), w.setupio().axes("ax0"))); },
         "plotparm", setting("markersize", "big")},
        {"scatterkde2",
         [](Fig2DCore &w) {
             return added(w, std::make_shared<VlmScatterKDE>("sckde1", makeScatterKDEData(kX, kY), w.setupio().axes("ax0")));
         },
         "plotparm", setting("alpha", 5)},
        // "nstd" is what the ellipse is drawn at: a refused one draws it as a new one.
        {"ellipse",
         [](Fig2DCore &w) { return added(w, std::make_shared<VlmEllipse>("ellipse0", makeXYData(kX, kY), w.setupio().axes("ax0"))); },
         "plotparm", setting("nstd", "two")},
        {"InfLine", [](Fig2DCore &w) { return w.addinfline(Record{{"linetype", "VLine"}, {"pos", 1.5}, {"min", 0.0}, {"max", 1.0}}, "ax0"); },
         "lineparm", setting("linewidth", "wide"), true},
        // A colour text the engine does not know (a word, not "none").
        {"InfLine-color",
         [](Fig2DCore &w) { return w.addinfline(Record{{"linetype", "HLine"}, {"pos", 2.5}, {"min", 0.0}, {"max", 1.0}}, "ax0"); },
         "lineparm", setting("linecolor", "no colour"), true},
        {"InfLine-edgecolor",
         [](Fig2DCore &w) {
             return w.addinfline(Record{{"linetype", "slopeline"}, {"by", "slope"}, {"xy1", List{0.0, 1.0}}, {"slope", 0.5}}, "ax0");
         },
         "lineparm", setting("markeredgecolor", "no colour"), true},
        {"InfSpan",
         [](Fig2DCore &w) {
             return w.addinfspan(Record{{"spantype", "vspan"}, {"xmin", 1.0}, {"xmax", 2.0}, {"ymin", 0.0}, {"ymax", 1.0}}, "ax0");
         },
         "spanparm", setting("alpha", 7)},
        // The drawing records of the overlays: a position that is no number, a note's
        // point that is no pair.
        {"InfLine-pos",
         [](Fig2DCore &w) { return w.addinfline(Record{{"linetype", "HLine"}, {"pos", 2.0}, {"min", 0.0}, {"max", 1.0}}, "ax0"); },
         "plotparm", setting("pos", "top"), true},
        {"InfSpan-pos",
         [](Fig2DCore &w) {
             return w.addinfspan(Record{{"spantype", "hspan"}, {"xmin", 0.0}, {"xmax", 1.0}, {"ymin", 1.0}, {"ymax", 2.0}}, "ax0");
         },
         "plotparm", setting("ymax", List{2.0}), true},
        {"TextNote", [](Fig2DCore &w) { return w.addtext(noteRecord(), "ax0"); }, "plotparm", setting("xy", "here", "value"), true},
        {"TextNote-font",
         [](Fig2DCore &w) { return w.addtext(noteRecord(), "ax0"); },
         "plotparm",
         [](Record r) {
             Record value = r.at("value").toRecord();
             value.insert("fontdict", Record{{"size", "huge"}});
             r.insert("value", value);
             return r;
         },
         true},
    };
}

// The record the element holds where the file keeps it under key.
Record held(const VlmArtist &el, const QString &key)
{
    if (key != u"plotparm") {
        const auto *styled = dynamic_cast<const VlmStyledOverlay *>(&el);
        return styled ? styled->settings() : Record();
    }
    return el.plotparm();
}

struct RefusedRecord : DistFigure {
    void SetUp() override
    {
        DistFigure::SetUp();
        registerlinekinds(artistobj());
        registerscatterkinds();
    }
    // The element group of the only figure of a file.
    static h5::Group elementGroup(const h5::File &hf, const QString &name)
    {
        return hf.root().group(hf.root().childNames(h5::NodeKind::Group).front()).group("ax0").group(encodeNodeName(name));
    }
    static Fig2DCore *opened(const QString &path, QStringList &left)
    {
        const h5::File hf = h5::File::open(path);
        auto *b = new Fig2DCore;
        left = b->loadfig(hf, hf.root().group(hf.root().childNames(h5::NodeKind::Group).front()));
        return b;
    }
};

TEST_F(RefusedRecord, EveryStyledKindKeepsOrLeavesOutItsElementAsItsKindSays)
{
    for (const RefusedCase &c : cases()) {
        SCOPED_TRACE(c.kind);
        WindowGuard a(emptyFigure(QString::fromLatin1(c.kind)));
        const QString name = c.add(*a);
        ASSERT_TRUE(a->element("ax0", name));
        ASSERT_EQ(a->element("ax0", name)->artisttype(), kindOf(c.kind));
        const QString path = dir.file(QString::fromLatin1(c.kind) + ".vlmfig");
        ASSERT_EQ(a->exportvlmfigAs(path), path);

        // As written, it reads back without a word.
        QStringList left;
        {
            WindowGuard fine(opened(path, left));
            EXPECT_TRUE(left.isEmpty()) << left.join("; ").toStdString();
            ASSERT_TRUE(fine->element("ax0", name));
            EXPECT_TRUE(fine->loadrefusals().isEmpty());
            EXPECT_TRUE(fine->element("ax0", name)->loadrefusal().isEmpty());
        }

        Record bad;
        QString storedText;
        {
            h5::File hf = h5::File::open(path, h5::File::Mode::ReadWrite);
            const h5::Group g = elementGroup(hf, name);
            Record info = g.attrs().readValue("artistinfo").toRecord();
            ASSERT_TRUE(info.value(c.key).isRecord()) << c.key.toStdString();
            bad = c.spoil(info.at(c.key).toRecord());
            info.insert(c.key, bad);
            g.attrs().writeJson("artistinfo", info);
            storedText = g.attrs().readText("artistinfo");
        }
        LogLines log;
        WindowGuard b(opened(path, left));
        if (c.leftout) {
            ASSERT_EQ(left.size(), 1) << left.join("; ").toStdString();
            EXPECT_TRUE(left.front().contains("kept in the figure file")) << left.front().toStdString();
            EXPECT_TRUE(b->setupio().ax_artistlist("ax0").isEmpty());
            EXPECT_TRUE(b->loadrefusals().isEmpty());
            const QString again = dir.file(QString::fromLatin1(c.kind) + "_again.vlmfig");
            ASSERT_EQ(b->exportvlmfigAs(again), again);
            const h5::File hf = h5::File::open(again);
            EXPECT_EQ(elementGroup(hf, name).attrs().readText("artistinfo"), storedText);
            continue;
        }
        EXPECT_TRUE(left.isEmpty()) << left.join("; ").toStdString();
        VlmArtistPtr el = b->element("ax0", name);
        ASSERT_TRUE(el);
        EXPECT_FALSE(b->setupio().axes("ax0")->get_children().empty());
        EXPECT_EQ(held(*el, c.key), bad);
        ASSERT_EQ(b->loadrefusals().size(), 1);
        EXPECT_TRUE(b->loadrefusals().front().startsWith(name + ": ")) << b->loadrefusals().front().toStdString();
        EXPECT_FALSE(el->loadrefusal().isEmpty());
        EXPECT_TRUE(log.contains(el->loadrefusal()));
        EXPECT_TRUE(log.contains("newparm has error, return old parm"));

        // Written again, the stored record is as it was.
        const QString again = dir.file(QString::fromLatin1(c.kind) + "_again.vlmfig");
        ASSERT_EQ(b->exportvlmfigAs(again), again);
        const h5::File hf = h5::File::open(again);
        EXPECT_EQ(elementGroup(hf, name).attrs().readValue("artistinfo").toRecord().value(c.key), Value(bad));
        // The element's node as it was read, to the byte.
        EXPECT_EQ(elementGroup(hf, name).attrs().readText("artistinfo"), storedText);
    }
}

// A figure text whose stored record the drawing refuses is left out of the figure and
// kept in the file as read.
TEST_F(RefusedRecord, AFigureTextTheDrawingRefusesIsKeptInTheFile)
{
    WindowGuard a(emptyFigure("figtext"));
    Record text{{"model", "text"}, {"value", Record{{"text", "title"}, {"xy", List{0.1, 0.9}}, {"color", "black"}}}};
    const QString name = a->addtext(text);
    const QString path = dir.file("figtext.vlmfig");
    ASSERT_EQ(a->exportvlmfigAs(path), path);
    Record bad = text;
    Record value = bad.at("value").toRecord();
    value.insert("xy", "corner");
    bad.insert("value", value);
    {
        h5::File hf = h5::File::open(path, h5::File::Mode::ReadWrite);
        const h5::Group fg = hf.root().group(hf.root().childNames(h5::NodeKind::Group).front());
        fg.attrs().writeJson("figtext", Record{{name, bad}});
    }
    QStringList left;
    WindowGuard b(opened(path, left));
    ASSERT_EQ(left.size(), 1) << left.join("; ").toStdString();
    EXPECT_TRUE(left.front().contains("kept in the figure file")) << left.front().toStdString();
    EXPECT_TRUE(b->setupio().text().empty());
    EXPECT_TRUE(b->loadrefusals().isEmpty());
    const QString again = dir.file("figtext_again.vlmfig");
    ASSERT_EQ(b->exportvlmfigAs(again), again);
    const h5::File hf = h5::File::open(again);
    const h5::Group fg = hf.root().group(hf.root().childNames(h5::NodeKind::Group).front());
    EXPECT_EQ(fg.attrs().readValue("figtext").toRecord().value(name), Value(bad));
}

// A note without a text, a line of no known kind and a figure text that is no record
// hold nothing to draw: they are not drawn, said, and written again as they were read.
TEST_F(RefusedRecord, OverlaysWithNothingToDrawAreKeptInTheFile)
{
    WindowGuard a(emptyFigure("unread"));
    const QString note = a->addtext(noteRecord(), "ax0");
    const QString line = a->addinfline(Record{{"linetype", "VLine"}, {"pos", 1.5}, {"min", 0.0}, {"max", 1.0}}, "ax1");
    const QString path = dir.file("unread.vlmfig");
    ASSERT_EQ(a->exportvlmfigAs(path), path);
    QString noteText, lineText;
    {
        h5::File hf = h5::File::open(path, h5::File::Mode::ReadWrite);
        const h5::Group fg = hf.root().group(hf.root().childNames(h5::NodeKind::Group).front());
        const h5::Group ng = fg.group("ax0").group(encodeNodeName(note));
        Record info = ng.attrs().readValue("artistinfo").toRecord();
        info.insert("plotparm", Record{{"model", "annotation"}, {"value", Record{{"color", "red"}}}});
        ng.attrs().writeJson("artistinfo", info);
        noteText = ng.attrs().readText("artistinfo");
        const h5::Group lg = fg.group("ax1").group(encodeNodeName(line));
        info = lg.attrs().readValue("artistinfo").toRecord();
        Record parm = info.at("plotparm").toRecord();
        parm.insert("linetype", "Diagonal");
        info.insert("plotparm", parm);
        lg.attrs().writeJson("artistinfo", info);
        lineText = lg.attrs().readText("artistinfo");
        fg.attrs().writeJson("figtext", Record{{"text0", "just words"}});
    }
    QStringList left;
    WindowGuard b(opened(path, left));
    ASSERT_EQ(left.size(), 3) << left.join("; ").toStdString();
    for (const QString &l : left) EXPECT_TRUE(l.contains("kept in the figure file")) << l.toStdString();
    EXPECT_TRUE(b->setupio().ax_artistlist("ax0").isEmpty());
    EXPECT_TRUE(b->setupio().ax_artistlist("ax1").isEmpty());
    EXPECT_TRUE(b->setupio().text().empty());
    // An element added since takes the note's name: the kept one goes under another.
    b->addtext(noteRecord(), "ax0");
    const QString again = dir.file("unread_again.vlmfig");
    ASSERT_EQ(b->exportvlmfigAs(again), again);
    const h5::File hf = h5::File::open(again);
    const h5::Group fg = hf.root().group(hf.root().childNames(h5::NodeKind::Group).front());
    EXPECT_EQ(fg.group("ax1").group(encodeNodeName(line)).attrs().readText("artistinfo"), lineText);
    EXPECT_EQ(fg.group("ax1").attrs().readValue("artistlist"), Value(List{line}));
    const List notes = fg.group("ax0").attrs().readValue("artistlist").toList();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(fg.group("ax0").group(encodeNodeName(notes[1].toString())).attrs().readText("artistinfo"), noteText);
    EXPECT_EQ(fg.attrs().readValue("figtext").toRecord().value("text0"), Value("just words"));
}

// Closes every message box the window shows, keeping its text.
struct MessageBoxes {
    QStringList texts;
    QTimer timer;
    MessageBoxes()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->reject();
            }
        });
        timer.start(20);
    }
};

QTreeWidgetItem *treeNode(Fig2DCore &w, const QString &axes, const QString &element)
{
    for (QTreeWidgetItemIterator it(w.figtree); *it; ++it) {
        const TreeSelection s = FigTreeWidget::selectionOf(*it);
        if (element.isEmpty() ? (s.rootitem == axes && !s.childitem) || (s.rootitem == u"Figure" && s.childitem == axes)
                              : s.rootitem == axes && s.childitem == element)
            return *it;
    }
    return nullptr;
}

// An element kept with a refused record is dragged from one window's tree to the
// other's: the copy is drawn as the original is and holds the stored record.
TEST_F(RefusedRecord, ACopyOfAnElementWithARefusedRecordIsPasted)
{
    struct Kind {
        const char *kind;
        QString name;
    };
    WindowGuard a(emptyFigure("source"));
    const QString line = added(*a, std::make_shared<VlmLine2d>("line0", makeXYData(kX, kY), a->setupio().axes("ax0")));
    auto boxes0 = std::make_shared<VlmBoxPatch>("box1", Columns{kX, kY}, a->setupio().axes("ax0"), QStringList{"a", "b"}, Record{},
                                                Record{{"notch", false}, {"showmeans", true}, {"vert", true}});
    boxes0->create();
    const QString box = a->addartist(a->setupio().axes("ax0"), boxes0);
    const QString path = dir.file("source.vlmfig");
    ASSERT_EQ(a->exportvlmfigAs(path), path);
    std::map<QString, Record> stored;
    {
        h5::File hf = h5::File::open(path, h5::File::Mode::ReadWrite);
        for (const auto &[n, spoil] : std::vector<std::pair<QString, std::function<Record(Record)>>>{
                 {line, setting("linewidth", "wide")}, {box, setting("linewidth", -5, "box")}}) {
            const h5::Group g = elementGroup(hf, n);
            Record info = g.attrs().readValue("artistinfo").toRecord();
            stored[n] = spoil(info.at("plotparm").toRecord());
            info.insert("plotparm", stored[n]);
            g.attrs().writeJson("artistinfo", info);
        }
    }
    QStringList left;
    WindowGuard src(opened(path, left));
    ASSERT_TRUE(left.isEmpty()) << left.join("; ").toStdString();
    ASSERT_EQ(src->loadrefusals().size(), 2);
    WindowGuard dst(emptyFigure("target"));
    src->show();
    dst->show();
    MessageBoxes boxes;
    for (const QString &n : {line, box}) {
        SCOPED_TRACE(n.toStdString());
        QTreeWidgetItem *from = treeNode(*src, "ax0", n);
        ASSERT_TRUE(from);
        src->figtree->scrollToItem(from);
        QTest::mouseClick(src->figtree->viewport(), Qt::LeftButton, {}, src->figtree->visualItemRect(from).center());
        ASSERT_EQ(src->figtree->getcurrentTreeSelected().childitem, n);
        // What the tree's drag does: the source fills the clipboard, the drop pastes.
        emit src->figtree->startcopyrtist(src->figtree->getcurrentTreeSelected());
        QMimeData mime;
        mime.setData("application/x-velmora-figure-element", ("ax0," + n).toUtf8());
        QTreeWidgetItem *to = treeNode(*dst, "ax1", "");
        ASSERT_TRUE(to);
        const QStringList before = dst->setupio().ax_artistlist("ax1");
        EXPECT_TRUE(dst->figtree->dropFrom(src->figtree, mime, to));
        QTest::qWait(50);
        const QStringList after = dst->setupio().ax_artistlist("ax1");
        ASSERT_EQ(after.size(), before.size() + 1);
        const VlmArtistPtr copy = dst->element("ax1", after.back());
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->plotparm(), stored[n]);
        EXPECT_EQ(copy->artisttype(), src->element("ax0", n)->artisttype());
    }
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join("; ").toStdString();
    EXPECT_GE(dst->setupio().axes("ax1")->get_children().size(), 2u);
    // The copies are written with the stored records.
    const QString again = dir.file("target.vlmfig");
    ASSERT_EQ(dst->exportvlmfigAs(again), again);
    const h5::File hf = h5::File::open(again);
    const h5::Group g = hf.root().group(hf.root().childNames(h5::NodeKind::Group).front()).group("ax1");
    const Value pasted = g.attrs().readValue("artistlist");
    ASSERT_EQ(pasted.toList().size(), 2u);
    for (const Value &n : pasted.toList()) {
        const Record info = g.group(encodeNodeName(n.toString())).attrs().readValue("artistinfo").toRecord();
        bool found = false;
        for (const auto &[k, r] : stored) found = found || info.value("plotparm") == Value(r);
        EXPECT_TRUE(found) << n.asString().toStdString();
    }
}

} // namespace
} // namespace velmora::vlmfig::test
