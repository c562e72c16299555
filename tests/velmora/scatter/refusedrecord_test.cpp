// A stored record that the drawing refuses does not cost the element when a figure file
// is opened: for every kind styled through a record of its own (line, band, stems,
// scatter, density scatter, ellipse) and the reference lines and spans with their
// look, the element is read, drawn as a new one, holds the stored record (written
// again as it was), and the window tells why, in the log too.
#include "distfixture.h"

#include "velmora/apps/visualization/vlmfig/artist/linekinds.h"
#include "velmora/apps/visualization/vlmfig/artist/scatterkinds.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmellipse.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmline2d.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmlinewithshade.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmscatter.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmscatterkde.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmstem.h"

#include "h5/h5.h"

#include <functional>

namespace velmora::vlmfig::test {
namespace {

const std::vector<double> kX{0, 1, 2, 3, 4}, kY{1, 3, 2, 5, 4};

struct RefusedCase {
    const char *kind;
    // Puts the element on ax0 of the window; its name there.
    std::function<QString(Fig2DCore &)> add;
    QString key;                                   // where the record stands in "artistinfo"
    std::function<Record(Record)> spoil;           // the record made one the drawing refuses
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
         "lineparm", setting("linewidth", "wide")},
        {"InfSpan",
         [](Fig2DCore &w) {
             return w.addinfspan(Record{{"spantype", "vspan"}, {"xmin", 1.0}, {"xmax", 2.0}, {"ymin", 0.0}, {"ymax", 1.0}}, "ax0");
         },
         "spanparm", setting("alpha", 7)},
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

TEST_F(RefusedRecord, EveryStyledKindKeepsItsElementWithTheStoredRecord)
{
    for (const RefusedCase &c : cases()) {
        SCOPED_TRACE(c.kind);
        WindowGuard a(emptyFigure(QString::fromLatin1(c.kind)));
        const QString name = c.add(*a);
        ASSERT_TRUE(a->element("ax0", name));
        ASSERT_EQ(a->element("ax0", name)->artisttype(), QString::fromLatin1(c.kind));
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
        {
            h5::File hf = h5::File::open(path, h5::File::Mode::ReadWrite);
            const h5::Group g = elementGroup(hf, name);
            Record info = g.attrs().readValue("artistinfo").toRecord();
            ASSERT_TRUE(info.value(c.key).isRecord()) << c.key.toStdString();
            bad = c.spoil(info.at(c.key).toRecord());
            info.insert(c.key, bad);
            g.attrs().writeJson("artistinfo", info);
        }
        LogLines log;
        WindowGuard b(opened(path, left));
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
    }
}

} // namespace
} // namespace velmora::vlmfig::test
