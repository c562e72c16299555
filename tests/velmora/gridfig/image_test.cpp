// The image's colour-mapped record: the first drawing and its record, records applied
// and refused, the bar hidden, the figure file and copies with the extent, and a
// figure written with the image's former record.
#include "builderfixture.h"
#include "distfixture.h"

#include "velmora/apps/visualization/vlmfig/artist/vlmcontour.h"
#include "velmora/apps/visualization/vlmfig/artist/vlmimshow.h"

#include "core/errors.h"
#include "h5/h5.h"
#include "plot/axis.h"
#include "plot/cm.h"
#include "plot/colorbar.h"
#include "plot/image.h"
#include "plot/text.h"

#include <cmath>

namespace velmora::vlmfig::test {
namespace {

// Three rows of four columns whose finite values run from 0 to 11, with one missing cell at row 1,
// column 1. The tests lean on all of this: the shape gives the default extent, the 0 is what a log
// normalisation cannot take, and the NaN has to survive a trip through the file.
const Matrix kZ{{0, 1, 2, 3}, {4, NaN, 6, 7}, {8, 9, 10, 11}};

struct Images : DistFigure {
    // The element gets an empty record, so what plotparm() returns afterwards are the defaults
    // filled in while drawing. The name "image1" matters too, as the file test reopens the element
    // by it.
    std::shared_ptr<VlmImshow> made(VlmImshow::Extent extent = std::nullopt)
    {
        auto el = std::make_shared<VlmImshow>(QStringLiteral("image1"), kZ, ax0, Record(), extent);
        el->create();
        w->addartist(ax0, el);
        return el;
    }
};

TEST_F(Images, FirstDrawingKeepsTheSharedRecordAndItsColourBar)
{
    auto el = made();
    const Record p = el->plotparm();
    EXPECT_EQ(p.at("cmap"), (Record{{"name", "jet"}, {"lut", 256}}));
    // The finite extremes: the missing cell does not make them NaN.
    EXPECT_EQ(p.at("norm"), (Record{{"normtype", "Normalize"}, {"value", Record{{"vmax", 11.0}, {"vmin", 0.0}}}}));
    EXPECT_EQ(p.at("alpha"), 1);
    EXPECT_EQ(p.at("location"), "right");
    EXPECT_EQ(p.at("pad"), 0.05);
    EXPECT_EQ(p.at("fraction"), 0.1);
    EXPECT_EQ(p.at("aspect"), 20);
    EXPECT_EQ(p.at("barvis"), true);
    EXPECT_EQ(p.at("ylabel"), "Value");
    ASSERT_TRUE(el->colorbar());
    EXPECT_EQ(el->colorbar()->long_axis()->get_label()->get_text(), "Value");
    // With no extent given, each cell is one unit wide and centred on its index, so four columns
    // span -0.5 to 3.5 and three rows span -0.5 to 2.5.
    EXPECT_EQ(el->image()->get_extent(), (std::vector<double>{-0.5, 3.5, -0.5, 2.5}));
    EXPECT_EQ(ax0->get_xlabel(), "xpixel");
    EXPECT_EQ(ax0->get_ylabel(), "ypixel");
}

TEST_F(Images, RecordsRedrawAndRefusedOnesChangeNothing)
{
    auto el = made();
    // Starting from the full record and replacing three entries leaves the others, such as the
    // bar's settings, as they were drawn.
    Record edited = el->plotparm();
    edited.insert("cmap", Record{{"name", "gray"}, {"lut", 16}});
    edited.insert("norm", Record{{"normtype", "Normalize"}, {"value", Record{{"vmax", 5.0}, {"vmin", 1.0}}}});
    edited.insert("alpha", 0.5);
    ASSERT_TRUE(el->parmsetter(edited));
    EXPECT_EQ(el->image()->get_cmap().name(), "gray");
    // The pair is lower limit first, the reverse of the order in which the record above lists
    // them.
    EXPECT_EQ(el->image()->get_clim(), (std::pair<std::optional<double>, std::optional<double>>{1.0, 5.0}));
    EXPECT_EQ(el->image()->get_alpha(), 0.5);
    EXPECT_EQ(el->plotparm(), edited);

    // Hiding the bar drops the colorbar object itself, and applying the earlier record makes it
    // present again. This also puts the element back to the edited state that the refusals below
    // are compared with.
    Record hidden = edited;
    hidden.insert("barvis", false);
    ASSERT_TRUE(el->parmsetter(hidden));
    EXPECT_FALSE(el->colorbar());
    ASSERT_TRUE(el->parmsetter(edited));
    EXPECT_TRUE(el->colorbar());

    // Each refused record differs from the edited one in a single entry, so the refusal can only
    // come from that entry. Here both limits are null, which leaves the normalisation to the
    // values, and those start at 0.
    Record log = edited;
    log.insert("norm", Record{{"normtype", "LogNorm"}, {"value", Record{{"vmax", Value()}, {"vmin", Value()}}}});
    Record opaque = edited;
    opaque.insert("alpha", 2);
    // Drawn in one colour, the record taken, before.
    Record reversed = edited;
    reversed.insert("norm", Record{{"normtype", "Normalize"}, {"value", Record{{"vmax", 1.0}, {"vmin", 5.0}}}});
    for (const Record &bad : {log, opaque, reversed}) {
        EXPECT_FALSE(el->parmsetter(bad));
        EXPECT_EQ(el->plotparm(), edited);
        EXPECT_EQ(el->image()->get_cmap().name(), "gray");
        // One image still on the axes means a refused record neither removed the drawing nor left
        // a second one beside it.
        EXPECT_EQ(ax0->get_images().size(), 1u);
    }
    // parmsetter only answers false, so the check is called directly to read the message. Without
    // the ADD_FAILURE, a check that threw nothing would pass unnoticed.
    try {
        gridparm::check(log, 0);
        ADD_FAILURE() << "a log normalisation of 0 accepted";
    } catch (const ValueError &e) {
        EXPECT_EQ(e.message(), "A logarithmic normalisation needs values above 0, but the values reach 0.0.");
    }
}

// A log normalisation refused names what is not above 0: its own lower limit when it
// has one (the message said "the values reach 0.0" for a vmin of 0 over an image whose
// values are all above 0), else the values drawn.
TEST_F(Images, ARefusedLogNormalisationNamesItsLowerLimitOrTheValues)
{
    struct Case {
        const char *what;
        Matrix z;
        // A Value and not a double, so that a null can stand for no lower limit.
        Value vmin;
        QString said;
    };
    // Adding 1 leaves the NaN cell missing, so only the finite values move.
    Matrix above = kZ;
    for (auto &row : above)
        for (double &v : row) v += 1;   // 1..12
    // The third case has both a limit of 0 and values from 0, and settles that the limit is the
    // one named.
    const Case cases[] = {
        {"a lower limit of 0 over values from 1", above, 0.0,
         "A logarithmic normalisation needs values above 0, but its lower limit (vmin) is 0.0."},
        {"a lower limit below 0 over values from 1", above, -2.5,
         "A logarithmic normalisation needs values above 0, but its lower limit (vmin) is -2.5."},
        {"a lower limit of 0 over values from 0", kZ, 0.0,
         "A logarithmic normalisation needs values above 0, but its lower limit (vmin) is 0.0."},
        {"no lower limit over values from 0", kZ, Value(),
         "A logarithmic normalisation needs values above 0, but the values reach 0.0."},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The elements all stay on ax0, so the counter gives each its own name, image1 to image4.
        auto el = std::make_shared<VlmImshow>(QStringLiteral("image%1").arg(++n), c.z, ax0, Record(), std::nullopt);
        el->create();
        w->addartist(ax0, el);
        const Record held = el->plotparm();
        Record log = held;
        // The upper limit of 12 is above every lower limit tried, so the limits are never reversed
        // and only the lower end can cause the refusal.
        log.insert("norm", Record{{"normtype", "LogNorm"}, {"value", Record{{"vmax", 12.0}, {"vmin", c.vmin}}}});
        LogLines lines;
        EXPECT_FALSE(el->parmsetter(log));
        EXPECT_TRUE(lines.contains(c.said)) << lines.lines.join('\n').toStdString();
        EXPECT_EQ(el->plotparm(), held);
    }
    // A positive lower limit over values from 0 is taken.
    auto el = std::make_shared<VlmImshow>(QStringLiteral("image9"), kZ, ax1, Record(), std::nullopt);
    el->create();
    w->addartist(ax1, el);
    Record log = el->plotparm();
    // The cell of 0 in the matrix does not matter once a limit of 0.5 is given: the limit is
    // judged in place of the values.
    log.insert("norm", Record{{"normtype", "LogNorm"}, {"value", Record{{"vmax", 11.0}, {"vmin", 0.5}}}});
    EXPECT_TRUE(el->parmsetter(log));
    EXPECT_EQ(el->image()->get_clim(), (std::pair<std::optional<double>, std::optional<double>>{0.5, 11.0}));
}

TEST_F(Images, FileAndCopiesKeepRecordAndExtent)
{
    // Unlike the default extent, so a file or a copy that lost it would show -0.5 to 3.5 instead.
    auto el = made(std::array<double, 4>{0, 10, 100, 200});
    Record edited = el->plotparm();
    edited.insert("cmap", Record{{"name", "viridis"}, {"lut", 32}});
    ASSERT_TRUE(el->parmsetter(edited));
    // Declared before the reopened element and the copy, so it is destroyed after them.
    std::unique_ptr<WindowGuard> back;
    auto again = reopened<VlmImshow>(back, "image1");
    ASSERT_TRUE(again && again->colorbar());
    EXPECT_EQ(again->plotparm(), edited);
    EXPECT_EQ(again->image()->get_extent(), (std::vector<double>{0, 10, 100, 200}));
    // NaN is unequal even to itself, so the missing cell needs isnan and not a comparison.
    EXPECT_TRUE(std::isnan(again->zdata()[1][1]));
    auto copy = std::dynamic_pointer_cast<VlmImshow>(el->copy(ax1));
    ASSERT_TRUE(copy && copy->colorbar());
    EXPECT_EQ(copy->plotparm(), edited);
    EXPECT_EQ(copy->image()->get_extent(), (std::vector<double>{0, 10, 100, 200}));
}

TEST_F(Images, AFigureWithTheFormerRecordIsDrawnAnewWithItsExtent)
{
    // The inner block ends the life of the writing handle before the same path is opened for
    // reading.
    const QString path = dir.file("old.h5");
    {
        h5::File f = h5::File::create(path);
        h5::Group g = f.root().createGroup("image1");
        VlmContour::writeMatrix(g, "zdata", kZ);
        // In this form the colour map is a bare name, the limits are not nested under "norm", and
        // the extent sits inside the plot record.
        g.attrs().writeJson("artistinfo", Record{{"objtype", "quadmesh"}, {"name", "image1"},
                                                 {"plotparm", Record{{"cmap", "jet"}, {"extent", List{0, 4, 0, 3}},
                                                                     {"vmin", Value()}, {"vmax", Value()}}},
                                                 {"axobname", "ax0"}});
        g.attrs().writeText("artisttype", "quadmesh");
    }
    h5::File f = h5::File::open(path);
    VlmImshow el;
    el.load(ax0, f, f.group("image1"));
    EXPECT_EQ(el.plotparm().at("cmap"), (Record{{"name", "jet"}, {"lut", 256}}));
    // The default for this matrix would be -0.5 to 3.5 and -0.5 to 2.5, so these numbers can only
    // have come from the stored record.
    EXPECT_EQ(el.image()->get_extent(), (std::vector<double>{0, 4, 0, 3}));
    ASSERT_TRUE(el.colorbar());
}

} // namespace
} // namespace velmora::vlmfig::test
