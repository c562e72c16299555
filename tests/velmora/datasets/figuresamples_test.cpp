// The figure samples, the cluster sample and the built-in data sets. The random samples
// follow NumPy's legacy generator and scikit-learn's generators draw for draw; the
// reference values come from reference.py beside this file.
#include "core/errors.h"
#include "testutil.h"
#include "velmora/fileio/datasets/figuresamples.h"
#include "velmora/fileio/datasets/randomstate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace velmora {
namespace {

using frame::DataFrame;
using Shape = std::pair<std::int64_t, std::int64_t>;

// Reads a cell by row and column position. The conversion to double lets the int64 columns of the
// bar table go through the same comparisons as the floating-point ones.
double at(const DataFrame &df, std::int64_t row, std::int64_t col) { return df.iat(row, col).toDouble(); }
// Reads a cell by row position and column name. The name is turned into a position on each call,
// so a check on a named column doesn't depend on where that column stands.
double atc(const DataFrame &df, std::int64_t row, const char *col) { return df.iat(row, df.columnPosition(frame::Scalar(col))).toDouble(); }

TEST(LegacyRandom, FollowsNumPysStreams)
{
    // np.random.seed(19680801); np.random.randn(100000)[0] and [-1].
    LegacyRandom r(19680801);
    // All the draws are taken so that the last one can be checked. The legacy normal generator
    // rejects some uniform pairs, so one wrong decision anywhere would shift the values after it
    // and show up in the last draw.
    const std::vector<double> z = r.standard_normal(100000);
    EXPECT_DOUBLE_EQ(z.front(), 1.0493043103878812);
    EXPECT_DOUBLE_EQ(z.back(), 0.12494869964295528);
    // np.random.seed(19680801); np.random.random([6, 50]) [0, 0].
    r.seed(19680801);
    // Seeding the same object again starts the stream over, whatever was drawn before. This value
    // is also the first event of column C0 in the event sample below.
    EXPECT_DOUBLE_EQ(r.random_sample(), 0.7003673039391197);
}

TEST(LegacyRandom, TwisterGivesTheStandardEnginesWords)
{
    // The state is renewed eight words at a time: every word of several renewals
    // (624 words each) must be std::mt19937's, from seeds of every kind.
    for (const std::uint32_t seed : {0u, 1u, 5489u, 19680801u, 0x80000000u, 0xffffffffu}) {
        SCOPED_TRACE(seed);
        Mt19937 ours(seed);
        std::mt19937 theirs(seed);
        // 5 * 624 + 7 is 3127 words: five whole blocks and the start of a sixth. Crossing several
        // block ends matters because each new word depends on one 397 places further on, which
        // wraps round inside the block at a place that is no multiple of eight.
        for (int i = 0; i < 5 * 624 + 7; ++i)
            ASSERT_EQ(ours(), std::uint32_t(theirs())) << "word " << i;
        // The engines are seeded again seven words into a block, so the read position must be
        // reset along with the state. For the seed 0xffffffff the sum wraps to 0, equally for both
        // engines.
        ours.seed(seed + 1);
        theirs.seed(seed + 1);
        // 700 words are more than one block of 624, so a renewal after the second seeding is
        // compared too.
        for (int i = 0; i < 700; ++i)
            ASSERT_EQ(ours(), std::uint32_t(theirs())) << "word " << i << " after seeding again";
    }
}

TEST(FigureSamples, TheModuleTablesInTheirOrder)
{
    const SampleTables &t = vlmfiguresamples();
    QStringList names;
    // The names are collected in table order, because the checks below reach hist2d2 and framehstg
    // by the positions 7 and 8.
    for (const auto &[name, df] : t)
        names << name;
    EXPECT_EQ(names, (QStringList{"barfiguresamples", "errorbardata", "fillbetween", "stackchart", "stemchart", "cmapdata1",
                                  "hist2d", "hist2d2", "framehstg", "histogram"}));
    // Built once: every look-up gives the same frames.
    EXPECT_TRUE(vlmfiguresamples()[7].second.isSameObject(t[7].second));
    // hist2d2 and framehstg continue from the seed hist2d sets (reference.py).
    const DataFrame &h2 = t[7].second, &fh = t[8].second;
    // hist2d2 holds 800 points for each of 1000 series, one series after the other. Row 800 * 950
    // + 37 = 760037 is therefore point 37 of series 950, and row 799999 is the last point of the
    // last series.
    EXPECT_DOUBLE_EQ(atc(h2, 1, "y"), -1.4604630976571826);
    EXPECT_DOUBLE_EQ(atc(h2, 800 * 950 + 37, "y"), 1.1617439916507704);
    EXPECT_DOUBLE_EQ(atc(h2, 799999, "y"), -0.8422585810601447);
    // framehstg keeps one series per row, so the same kind of places are read here as row and
    // column: an early series, a late one and the very last cell.
    EXPECT_DOUBLE_EQ(at(fh, 0, 5), 0.34566356130858855);
    EXPECT_DOUBLE_EQ(at(fh, 950, 50), -3.4484112122040926);
    EXPECT_DOUBLE_EQ(at(fh, 999, 99), -3.263567883813958);
}

TEST(FigureSamples, SeriesSamples)
{
    const DataFrame bar = barfiguresamples();
    EXPECT_EQ(bar.columns().toStringList(), (QStringList{"label", "Strongly disagree", "Disagree", "Neither agree nor disagree",
                                                         "Agree", "Strongly agree"}));
    for (std::int64_t r = 0; r < 6; ++r) {
        EXPECT_EQ(bar.iat(r, 0).toText(), QStringLiteral("Question %1").arg(r + 1));
        // The answers of one question are percentages and must add up to 100. The sum can be
        // compared exactly because the columns hold whole numbers, which a double represents
        // without rounding.
        double sum = 0;
        for (std::int64_t c = 1; c < 6; ++c)
            sum += at(bar, r, c);
        EXPECT_EQ(sum, 100);
    }
    EXPECT_EQ(bar.dtypes(), (QStringList{"object", "int64", "int64", "int64", "int64", "int64"}));

    const DataFrame eb = errorbardata();
    EXPECT_EQ(eb.shape(), Shape(10, 3));
    EXPECT_EQ(atc(eb, 0, "y"), 0.0);
    // The first and last error values are compared exactly, so both ends of the range must be hit
    // without a rounding remainder.
    EXPECT_EQ(atc(eb, 0, "yerr"), 0.05);
    EXPECT_EQ(atc(eb, 9, "yerr"), 0.2);

    const DataFrame fb = fillbetween();
    EXPECT_EQ(fb.rows(), 200);
    // x advances by 0.01 from row to row, so the last of the 200 rows stands at 1.99 and the end
    // value 2 is not part of the table.
    EXPECT_DOUBLE_EQ(atc(fb, 199, "x"), 199 * 0.01);
    EXPECT_EQ(atc(fb, 0, "y1"), 0.0);
    EXPECT_EQ(atc(fb, 0, "y2"), 0.0);

    const DataFrame st = stackchart();
    EXPECT_EQ(st.columns().toStringList(), (QStringList{"year", "africa", "americas", "asia", "europe", "oceania"}));
    EXPECT_EQ(atc(st, 7, "year"), 2018);

    const DataFrame stem = stemchart();
    EXPECT_EQ(stem.rows(), 41);
    EXPECT_EQ(atc(stem, 0, "x"), 0.1);
    // The last x must be exactly 2 pi, not the result of adding up 40 steps. The y beside it is
    // exp(sin(x)), close to 1.
    EXPECT_EQ(atc(stem, 40, "x"), 2 * std::numbers::pi);
    EXPECT_DOUBLE_EQ(atc(stem, 40, "y"), std::exp(std::sin(2 * std::numbers::pi)));

    const DataFrame h = histogram();
    EXPECT_EQ(h.columns().toStringList(), (QStringList{"y0", "y1", "y2", "y3", "y4", "y5"}));
    EXPECT_EQ(h.rows(), 2000);
    EXPECT_DOUBLE_EQ(atc(h, 0, "y0"), 65.73956465581821);
    EXPECT_DOUBLE_EQ(atc(h, 1999, "y0"), 62.39013761935223);
    EXPECT_DOUBLE_EQ(atc(h, 0, "y5"), 314.5082829533522);
    // A second call must give the same table, so the random stream has to start anew on each call.
    // hist2d2 behaves the other way, as the next test shows.
    EXPECT_TRUE(histogram().equals(h));
}

TEST(FigureSamples, GridsAndPointClouds)
{
    // One grid with its expected size, the name of its last column and the value of one cell at
    // row r and column c.
    struct Case {
        const char *name;
        DataFrame df;
        std::int64_t rows, cols;
        const char *last;
        std::int64_t r, c;
        double value;   // reference.py
    };
    // Columns are lettered as in a spreadsheet, so the last name confirms the count: AMJ is 1 *
    // 676 + 13 * 26 + 10 = 1024, IF is 9 * 26 + 6 = 240 and DP is 4 * 26 + 16 = 120.
    const Case cases[] = {
        {"cmapdata1", cmapdata1(), 1024, 1024, "AMJ", 1, 1, 0.00614176666062735},
        {"cmapdata2", cmapdata2(), 160, 240, "IF", 80, 120, 1.7293294335267841},
        {"cmapdata3", cmapdata3(), 120, 120, "DP", 60, 60, 1.0000000000000053},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.df.shape(), Shape(c.rows, c.cols));
        EXPECT_EQ(c.df.columns().toStringList().last(), c.last);
        EXPECT_EQ(c.df.columns().toStringList().first(), "A");
        EXPECT_NEAR(at(c.df, c.r, c.c), c.value, 1e-12);
    }
    // The value is about 0.0006, so the tolerance is tightened from 1e-12 to 1e-15 to check a
    // comparable number of digits.
    EXPECT_NEAR(at(cmapdata3(), 10, 100), 0.0005789790764254482, 1e-15);
    const DataFrame g = cmapdata1();
    for (std::int64_t c : {0, 511, 1023})
        EXPECT_EQ(at(g, 0, c), 0.0);

    const DataFrame h = hist2d();
    EXPECT_EQ(h.columns().toStringList(), (QStringList{"x", "y"}));
    EXPECT_EQ(h.rows(), 100000);
    EXPECT_DOUBLE_EQ(atc(h, 0, "y"), -0.1416519995374257);
    EXPECT_DOUBLE_EQ(atc(h, 99999, "y"), 3.2342784655394796);

    // Continuing the stream: new values each call, the x positions repeat per series,
    // the signal series start at 0, and the ends of every series are its own points.
    const DataFrame a = hist2d2(), b = hist2d2();
    EXPECT_NE(atc(a, 1, "y"), atc(b, 1, "y"));
    EXPECT_EQ(a.rows(), 800000);
    // Row 805 is 800 + 5, point 5 of the second series, and must have the x of point 5 of the
    // first.
    EXPECT_EQ(atc(a, 5, "x"), atc(a, 805, "x"));
    EXPECT_EQ(atc(a, 0, "x"), 0.0);
    EXPECT_EQ(atc(a, 799, "x"), 4 * std::numbers::pi);
    // Row 800 * s is the first point of series s, for example row 720000 for series 900.
    for (std::int64_t s : {900, 950, 999})
        EXPECT_EQ(atc(a, 800 * s, "y"), 0.0);
    const DataFrame f = framehstg();
    EXPECT_EQ(f.shape(), Shape(1000, 100));
    EXPECT_EQ(f.columns().toStringList().last(), "CV");
    EXPECT_EQ(at(f, 900, 0), 0.0);
    // Row 0 is not one of the signal series, so its first value is not held at zero as that of row
    // 900 is.
    EXPECT_NE(at(f, 0, 0), 0.0);
}

TEST(FigureSamples, EventsAndClusters)
{
    const DataFrame ev = eventfiguresamples();
    EXPECT_EQ(ev.columns().toStringList(), (QStringList{"C0", "C1", "C2", "C3", "C4", "C5"}));
    EXPECT_EQ(ev.rows(), 50);
    EXPECT_DOUBLE_EQ(atc(ev, 0, "C0"), 0.7003673039391197);
    // Six columns of 50 rows make 300 values. This is the last cell whether the table is filled by
    // row or by column, so it shows that the stream was used to its end.
    EXPECT_DOUBLE_EQ(atc(ev, 49, "C5"), 0.09647548695211017);

    const DataFrame c = clusterdata();
    EXPECT_EQ(c.columns().toStringList(),
              (QStringList{"circles_x", "circles_y", "moons_x", "moons_y", "blobs_x", "blobs_y", "aniso_x", "aniso_y",
                           "varied_x", "varied_y", "random_x", "random_y"}));
    // reference.py: scikit-learn's make_circles, make_moons and make_blobs.
    const double row0[] = {-0.667239691671215,  0.7678848779623121, 0.6696941417608455, -0.43432558061508914,
                           -6.4676249126074,    -10.030513841678456, 1.7302065002423581, -1.8486567490711208,
                           2.3125073712722886,  0.10450525179954445, 0.4537550557286567, 0.9189667085961204};
    const double row499[] = {-0.37320039712639763, -0.9953552092040524, 1.9399346881035529, 0.13698251253102978,
                             -4.107138851911461,   -8.453341959169048,  0.9328736833102345, -0.6980432953895788,
                             1.9424638877867009,   0.5461060477363173,  0.1932005796914208, 0.262823821164462};
    for (int j = 0; j < 12; ++j) {
        EXPECT_NEAR(at(c, 0, j), row0[j], 1e-12) << j;
        EXPECT_NEAR(at(c, 499, j), row499[j], 1e-12) << j;
    }
    EXPECT_TRUE(clusterdata().equals(c));
    // An odd count can't be split into two equal halves, as the two circles and the two moons
    // would have it, yet the table must still have exactly the rows asked for.
    EXPECT_EQ(clusterdata(501).rows(), 501);
    EXPECT_THROW(clusterdata(-1), ValueError);
}

TEST(BuiltinDatasets, ExampleTablesOfAFolder)
{
    test::TempDir dir;
    test::writeBytes(dir.file("b.csv"), "p,q\n1,x\n2,y\n");
    // The table name is cut at the last dot, so this file gives "a.v2" and not "a".
    test::writeBytes(dir.file("a.v2.csv"), "u\n1.5\n");
    // A file with the name of the cluster sample takes its place at the head of the list, with its
    // own single column, and adds no second entry.
    test::writeBytes(dir.file("clusterdata.csv"), "only\n1\n");
    // The suffix is matched in lower case, so this table is left out, as is the text file below.
    test::writeBytes(dir.file("upper.CSV"), "z\n1\n");
    test::writeBytes(dir.file("notes.txt"), "z\n1\n");
    SampleTables t = makervlmdatasets(dir.path());
    QStringList names;
    for (const auto &[name, df] : t)
        names << name;
    EXPECT_EQ(names, (QStringList{"clusterdata", "a.v2", "b"}));
    EXPECT_EQ(t[0].second.columns().toStringList(), QStringList{"only"});
    EXPECT_EQ(t[2].second.shape(), Shape(2, 2));

    // An unreadable table ends the reading with its message; the ones before it stay.
    test::writeBytes(dir.file("c_empty.csv"), "");
    // A valid table that comes after the empty one in name order. Its absence from the names below
    // shows that the reading stops at the failure and doesn't just skip one file.
    test::writeBytes(dir.file("d.csv"), "w\n1\n");
    // The message about the unreadable table goes to the standard output, so the output is
    // captured around the call.
    testing::internal::CaptureStdout();
    t = makervlmdatasets(dir.path());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(out.empty());
    names.clear();
    for (const auto &[name, df] : t)
        names << name;
    EXPECT_EQ(names, (QStringList{"clusterdata", "a.v2", "b"}));

    // No folder: the cluster sample alone.
    EXPECT_EQ(makervlmdatasets(dir.file("missing")).size(), 1u);
}

TEST(BuiltinDatasets, ShippedExampleTables)
{
    const SampleTables &t = vlmdatasets();
    QStringList names;
    for (const auto &[name, df] : t)
        names << name;
    EXPECT_EQ(names, (QStringList{"clusterdata", "ivcurve", "nanoporeevents", "spectrumbands"}));
    for (const auto &[name, df] : t)
        EXPECT_GT(df.rows(), 10) << name.toStdString();
    // Position 1 is ivcurve, by the order checked above.
    EXPECT_EQ(t[1].second.columns().toStringList(), (QStringList{"voltage_mV", "current_nA"}));
}

} // namespace
} // namespace velmora
