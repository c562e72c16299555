// The template line element: drawn in the default style without a record, written to
// and read from a plain HDF5 group, copied sharing its data, restyled by keeping the
// record only; and kept out of the registry, where "Line2d" is the real line element.
#include "elementfixture.h"

#include "velmora/apps/visualization/vlmfig/artist/linekinds.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmpattern.h"

#include "core/errors.h"
#include "h5/h5.h"
#include "plot/lines.h"

#include <gtest/gtest.h>

namespace velmora::vlmfig::test {
namespace {

struct Template : ::testing::Test {
    plot::Figure fig;
    plot::Axes *ax = fig.add_subplot(1, 2, 1);
    plot::Axes *other = fig.add_subplot(1, 2, 2);
    RedrawCounter redraws{fig};
};

TEST_F(Template, ItDrawsLabelsAndKeepsNoRecord)
{
    pattern::VlmLine2d el("tmpl", makeXYData({0, 1, 2}, {2, 1, 0}), ax, {"Time", "I"}, {"s", ""});
    el.create();
    EXPECT_EQ(el.artist()->get_ydata(), (std::vector<double>{2, 1, 0}));
    EXPECT_EQ(ax->get_xlabel(), "Time/s");
    EXPECT_EQ(ax->get_ylabel(), "I");
    EXPECT_FALSE(el.heldparm());
    // A record is kept, not applied; every apply redraws; removal leaves the line.
    const int before = redraws.count;
    el.applyset(Record{{"linewidth", 9}}, true);
    el.applyset(Record{{"linewidth", 9}}, false);
    EXPECT_EQ(redraws.count, before + 2);
    EXPECT_EQ(el.plotparm(), (Record{{"linewidth", 9}}));
    EXPECT_DOUBLE_EQ(el.artist()->get_linewidth(), 1.5);
    el.parmsetter(std::nullopt);
    EXPECT_FALSE(el.heldparm());
    el.remove();
    EXPECT_EQ(ax->get_lines().size(), 1u);
}

TEST_F(Template, AGroupRoundTripAndCopies)
{
    velmora::test::TempDir dir;
    pattern::VlmLine2d el("tmpl", makeXYData({0, 1, 2}, {5, 6, 7}), ax, {"X", "Y"}, {"", ""}, Record{{"note", 1}});
    el.plot();
    {
        h5::File hf = h5::File::create(dir.file("t.h5"));
        const h5::Group g = hf.root().createGroup("tmpl");
        el.save(g);
        EXPECT_THROW(el.save(g), IOError);   // "xydata" is there already
        EXPECT_EQ(g.attrs().readText("artisttype"), "Line2d");
    }
    const h5::File hf = h5::File::open(dir.file("t.h5"));
    pattern::VlmLine2d back("other", nullptr, nullptr, {"A", "B"});
    back.load(other, hf.root().group("tmpl"));
    EXPECT_EQ(back.name(), "tmpl");
    EXPECT_EQ(back.xdata(), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(back.ydata(), (std::vector<double>{5, 6, 7}));
    EXPECT_EQ(back.plotparm(), (Record{{"note", 1}}));
    EXPECT_EQ(back.xname(), "A");   // long names are not stored

    const auto copy = el.copy("copy", other);
    EXPECT_EQ(copy->name(), "copy");
    EXPECT_EQ(&copy->xdata(), &el.xdata());
    EXPECT_EQ(copy->plotparm(), el.plotparm());
}

// A stored "plotparm" that is no record does not cost the element: it is drawn, holds
// the stored value (written again as it was, handed to copies) and says why.
TEST_F(Template, AStoredValueThatIsNoRecordKeepsTheElement)
{
    velmora::test::TempDir dir;
    {
        h5::File hf = h5::File::create(dir.file("t.h5"));
        pattern::VlmLine2d el("tmpl", makeXYData({0, 1, 2}, {5, 6, 7}), ax);
        el.plot();
        const h5::Group g = hf.root().createGroup("tmpl");
        el.save(g);
        Record info = g.attrs().readValue("artistinfo").toRecord();
        info.insert("plotparm", List{"wide", 3});
        g.attrs().writeJson("artistinfo", info);
    }
    const h5::File hf = h5::File::open(dir.file("t.h5"));
    pattern::VlmLine2d back("other");
    ASSERT_NO_THROW(back.load(other, hf.root().group("tmpl")));
    ASSERT_TRUE(back.artist());
    EXPECT_EQ(back.artist()->get_ydata(), (std::vector<double>{5, 6, 7}));
    EXPECT_TRUE(back.loadrefusal().contains("plotparm")) << back.loadrefusal().toStdString();
    const auto copy = back.copy("copy", ax);
    h5::File out = h5::File::create(dir.file("again.h5"));
    back.save(out.root().createGroup("back"));
    copy->save(out.root().createGroup("copy"));
    for (const char *g : {"back", "copy"})
        EXPECT_EQ(out.root().group(g).attrs().readValue("artistinfo").toRecord().value("plotparm"), Value(List{"wide", 3})) << g;
    // A record applied afterwards is the element's own.
    copy->parmsetter(Record{{"linewidth", 2}});
    EXPECT_TRUE(copy->loadrefusal().isEmpty());
    copy->save(out.root().createGroup("restyled"));
    EXPECT_EQ(out.root().group("restyled").attrs().readValue("artistinfo").toRecord().value("plotparm"), Value(Record{{"linewidth", 2}}));
}

// A damaged group draws nothing (the axes only changes); an "xydata" of more than two
// columns gives its columns 0 and 1.
TEST_F(Template, ADamagedGroupDrawsNothingAndWideDataGiveTheirFirstColumns)
{
    velmora::test::TempDir dir;
    {
        h5::File hf = h5::File::create(dir.file("t.h5"));
        const Record info{{"objtype", "Line2d"}, {"name", "wide"}, {"plotparm", Value()}, {"axobname", "ax0"}};
        const h5::Group wide = hf.root().createGroup("wide");
        const std::vector<double> rows{0, 5, 9, 1, 6, 9, 2, 7, 9};
        wide.createArray("xydata", rows.data(), h5::Shape{3, 3});
        wide.attrs().writeJson("artistinfo", info);
        const h5::Group noparm = hf.root().createGroup("noparm");
        noparm.createArray("xydata", rows.data(), h5::Shape{3, 3});
        Record partial = info;
        partial.remove("plotparm");
        noparm.attrs().writeJson("artistinfo", partial);
        hf.root().createGroup("nodata").attrs().writeJson("artistinfo", info);
    }
    const h5::File hf = h5::File::open(dir.file("t.h5"));
    for (const char *group : {"noparm", "nodata"}) {
        SCOPED_TRACE(group);
        pattern::VlmLine2d el("other");
        EXPECT_THROW(el.load(ax, hf.root().group(group)), FormatError);
        EXPECT_EQ(el.ax(), ax);
        EXPECT_TRUE(ax->get_lines().empty());
    }
    pattern::VlmLine2d el("other");
    el.load(other, hf.root().group("wide"));
    EXPECT_EQ(el.name(), "wide");
    EXPECT_EQ(el.xdata(), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(el.ydata(), (std::vector<double>{5, 6, 7}));
    EXPECT_EQ(el.artist()->get_ydata(), (std::vector<double>{5, 6, 7}));
    EXPECT_FALSE(el.heldparm());
}

TEST(TemplateRegistry, LineTwoDIsTheRealLineElement)
{
    registerlinekinds(artistobj());
    const VlmArtistPtr made = artistobj().make("Line2d");
    EXPECT_TRUE(std::dynamic_pointer_cast<vlmfig::VlmLine2d>(made));
    EXPECT_FALSE(std::dynamic_pointer_cast<pattern::VlmLine2d>(made));
    EXPECT_TRUE(artistobj().contains("Line2d_fill"));
    EXPECT_TRUE(artistobj().contains("stem"));
}

} // namespace
} // namespace velmora::vlmfig::test
