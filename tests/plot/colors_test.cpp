// Colours, colour maps and normalisations against values computed with
// python3-matplotlib 3.6 (tests/plot/reference/colors_reference.py prints them).
#include "plot/cm.h"
#include "plot/colors.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace velmora;
using namespace velmora::plot;

namespace {

// NaN has three jobs in the tables below. As an alpha it means that no alpha was given, and
// optAlpha turns it into an absent one. As a sample or an index it is the bad value that a colour
// map paints with its own colour. As an expected result it says that a norm has no answer, such as
// the logarithm of -3, and close() accepts it against another NaN.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Equal as numbers, NaN matching NaN, within a relative tolerance.
::testing::AssertionResult close(double expected, double actual, double rel = 1e-12)
{
    // NaN is unequal to itself, so a matching pair has to be let through before the comparisons. A
    // single NaN fails the tests that follow, since they are false for it, and so ends as a
    // failure.
    if (std::isnan(expected) && std::isnan(actual)) return ::testing::AssertionSuccess();
    // Equal infinities have to pass here, because their difference is NaN and the tolerance test
    // below would turn them down. The inverse of TwoSlopeNorm at 1.5 relies on this.
    if (expected == actual) return ::testing::AssertionSuccess();
    // The tolerance is relative above 1 and absolute below it. An expected 707.41 may be off by
    // about 7e-10, while an expected 8.57e-16 (the green of flag at 0.25) may be off by 1e-12, so
    // a plain 0 matches it too.
    if (std::abs(expected - actual) <= rel * std::max(1.0, std::abs(expected)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << expected << ", got " << actual;
}

// The checks are EXPECT and not ASSERT, so one call reports every channel that is off. The text in
// what is the only link from a failure back to its table row, since the reported line is in this
// helper for all of them.
void expectRgba(const Rgba &c, double r, double g, double b, double a, const std::string &what)
{
    EXPECT_TRUE(close(r, c.r)) << what << " (red)";
    EXPECT_TRUE(close(g, c.g)) << what << " (green)";
    EXPECT_TRUE(close(b, c.b)) << what << " (blue)";
    EXPECT_TRUE(close(a, c.a)) << what << " (alpha)";
}

// Lets a table keep its alpha in a plain double. The price is that a NaN alpha can't itself be
// tested as an argument through this helper.
std::optional<double> optAlpha(double a)
{
    return std::isnan(a) ? std::nullopt : std::optional<double>(a);
}

} // namespace

// ---------------------------------------------------------------------------
// Colour conversion

TEST(ColorConversion, EveryFormAgainstTheReference)
{
    // When ok is false the conversion has to throw, and r, g, b and a are zeros that nobody reads.
    // The field a is the resulting alpha, which may come from the colour itself or from the alpha
    // argument.
    struct Case { Value c; double alpha; bool ok; double r, g, b, a; };
    // An explicit alpha replaces the colour's own: #aabbcc80 has 0x80 / 255 = 0.50196 and gives
    // 1.0 when 1.0 is passed. The exception is "none", which stays at 0 even with 0.7. Names
    // ignore case (TOMATO), but the one-letter colours and the C of the cycle do not, so R and c0
    // fail. Short hex doubles its digits: #abc starts with 0xaa = 170, and 170 / 255 = 0.6667. C23
    // wraps round ten colours to C3.
    const Case cases[] = {
    {Value("r"), kNaN, true, 1.0, 0.0, 0.0, 1.0},
    {Value("k"), kNaN, true, 0.0, 0.0, 0.0, 1.0},
    {Value("w"), 0.3, true, 1.0, 1.0, 1.0, 0.3},
    {Value("R"), kNaN, false, 0, 0, 0, 0},
    {Value("tomato"), kNaN, true, 1.0, 0.38823529411764707, 0.2784313725490196, 1.0},
    {Value("TOMATO"), kNaN, true, 1.0, 0.38823529411764707, 0.2784313725490196, 1.0},
    {Value("DarkSlateGray"), kNaN, true, 0.1843137254901961, 0.30980392156862746, 0.30980392156862746, 1.0},
    {Value("darkslategrey"), kNaN, true, 0.1843137254901961, 0.30980392156862746, 0.30980392156862746, 1.0},
    {Value("xkcd:sky blue"), kNaN, true, 0.4588235294117647, 0.7333333333333333, 0.9921568627450981, 1.0},
    {Value("XKCD:Sky Blue"), kNaN, true, 0.4588235294117647, 0.7333333333333333, 0.9921568627450981, 1.0},
    {Value("xkcd:grey blue"), kNaN, true, 0.4196078431372549, 0.5450980392156862, 0.6431372549019608, 1.0},
    {Value("xkcd:gray blue"), kNaN, true, 0.4196078431372549, 0.5450980392156862, 0.6431372549019608, 1.0},
    {Value("tab:blue"), kNaN, true, 0.12156862745098039, 0.4666666666666667, 0.7058823529411765, 1.0},
    {Value("tab:grey"), 0.5, true, 0.4980392156862745, 0.4980392156862745, 0.4980392156862745, 0.5},
    {Value("tab:Gray"), kNaN, true, 0.4980392156862745, 0.4980392156862745, 0.4980392156862745, 1.0},
    {Value("grey"), kNaN, true, 0.5019607843137255, 0.5019607843137255, 0.5019607843137255, 1.0},
    {Value("#abc"), kNaN, true, 0.6666666666666666, 0.7333333333333333, 0.8, 1.0},
    {Value("#ABCD"), kNaN, true, 0.6666666666666666, 0.7333333333333333, 0.8, 0.8666666666666667},
    {Value("#abcd"), 0.25, true, 0.6666666666666666, 0.7333333333333333, 0.8, 0.25},
    {Value("#1f77b4"), kNaN, true, 0.12156862745098039, 0.4666666666666667, 0.7058823529411765, 1.0},
    {Value("#AABBCC80"), kNaN, true, 0.6666666666666666, 0.7333333333333333, 0.8, 0.5019607843137255},
    {Value("#aabbcc80"), 1.0, true, 0.6666666666666666, 0.7333333333333333, 0.8, 1.0},
    {Value("0.5"), kNaN, true, 0.5, 0.5, 0.5, 1.0},
    {Value(" 0.25 "), kNaN, true, 0.25, 0.25, 0.25, 1.0},
    {Value("1"), kNaN, true, 1.0, 1.0, 1.0, 1.0},
    {Value("0"), 0.0, true, 0.0, 0.0, 0.0, 0.0},
    {Value("C0"), kNaN, true, 0.12156862745098039, 0.4666666666666667, 0.7058823529411765, 1.0},
    {Value("C1"), 0.5, true, 1.0, 0.4980392156862745, 0.054901960784313725, 0.5},
    {Value("C10"), kNaN, true, 0.12156862745098039, 0.4666666666666667, 0.7058823529411765, 1.0},
    {Value("C23"), kNaN, true, 0.8392156862745098, 0.15294117647058825, 0.1568627450980392, 1.0},
    {Value("none"), kNaN, true, 0.0, 0.0, 0.0, 0.0},
    {Value("None"), 0.7, true, 0.0, 0.0, 0.0, 0.0},
    {Value(List{0.1, 0.2, 0.3}), kNaN, true, 0.1, 0.2, 0.3, 1.0},
    {Value(List{0.1, 0.2, 0.3, 0.4}), kNaN, true, 0.1, 0.2, 0.3, 0.4},
    {Value(List{0.1, 0.2, 0.3, 0.4}), 0.9, true, 0.1, 0.2, 0.3, 0.9},
    {Value(List{1.0, 0.0, 0.0}), kNaN, true, 1.0, 0.0, 0.0, 1.0},
    {Value("notacolor"), kNaN, false, 0, 0, 0, 0},
    {Value("1.5"), kNaN, false, 0, 0, 0, 0},
    {Value("-0.1"), kNaN, false, 0, 0, 0, 0},
    {Value("#abcde"), kNaN, false, 0, 0, 0, 0},
    {Value("#ggg"), kNaN, false, 0, 0, 0, 0},
    {Value(""), kNaN, false, 0, 0, 0, 0},
    {Value("c0"), kNaN, false, 0, 0, 0, 0},
    {Value("C"), kNaN, false, 0, 0, 0, 0},
    {Value(List{0.1, 0.2}), kNaN, false, 0, 0, 0, 0},
    {Value(List{1.2, 0.0, 0.0}), kNaN, false, 0, 0, 0, 0},
    {Value(List{0.1, 0.2, 0.3, 0.4, 0.5}), kNaN, false, 0, 0, 0, 0},
    {Value("r"), 1.5, false, 0, 0, 0, 0},
    };
    for (const Case &t : cases) {
        // The alpha is part of the label because several colours appear twice and differ in
        // nothing else, such as "r", which converts without an alpha and throws with 1.5.
        const std::string what = t.c.repr().toStdString() + " alpha " + std::to_string(t.alpha);
        if (!t.ok) {
            EXPECT_THROW(to_rgba(t.c, optAlpha(t.alpha)), ValueError) << what;
            // is_color_like is not told the alpha, so it can be held to a refusal only where none
            // was given. The row of "r" with alpha 1.5 is the case in point: the colour is good
            // and the alpha alone makes to_rgba throw.
            EXPECT_FALSE(is_color_like(t.c) && std::isnan(t.alpha)) << what;
            continue;
        }
        expectRgba(to_rgba(t.c, optAlpha(t.alpha)), t.r, t.g, t.b, t.a, what);
    }
}

TEST(ColorConversion, HexRoundsHalfToEven)
{
    // With keep set, the result carries the alpha as two more digits; without it the alpha is
    // dropped.
    struct Case { Value c; bool keep; const char *hex; };
    // The last row tells the rounding rules apart. Its channels times 255 are 0.5, 1.5 and 2.5,
    // which go to the even neighbours 0, 2 and 2, hence #000202; rounding halves up would give
    // #010203. In the same way 0.5 becomes 127.5 and then 128, which is 0x80. The row with 0.998
    // gives 254.49 and so fe, not ff.
    const Case cases[] = {
    {Value("tab:orange"), false, "#ff7f0e"},
    {Value(List{0.5, 0.5, 0.5}), false, "#808080"},
    {Value(List{0.5, 0.5, 0.5, 0.5}), true, "#80808080"},
    {Value(List{0.0019, 0.998, 0.25}), false, "#00fe40"},
    {Value("#abcd"), true, "#aabbccdd"},
    {Value("none"), true, "#00000000"},
    {Value("C3"), false, "#d62728"},
    {Value(List{0.00196078431372549, 0.0058823529411764705, 0.00980392156862745}), false, "#000202"},
    };
    for (const Case &t : cases) EXPECT_EQ(to_hex(t.c, t.keep), QString::fromLatin1(t.hex)) << t.c.repr().toStdString();
    // The overload for a ready Rgba has to round as the one for a Value does: 0.5 gives 80, and
    // 0.25 gives 63.75, then 64, which is 0x40.
    EXPECT_EQ(to_hex(Rgba{1.0, 0.0, 0.5, 0.25}, true), QStringLiteral("#ff008040"));
}

TEST(ColorConversion, SameColorAndColorLike)
{
    struct Same { Value a, b; bool same; };
    // Colours are compared by their converted channels and not by how they are written, so a name,
    // a list and a hex string can be equal. Alpha counts: red at 0.5 differs from red.
    const Same same[] = {
    {Value("r"), Value("red"), true},
    {Value("r"), Value(List{1.0, 0.0, 0.0}), true},
    {Value("r"), Value("#ff0000ff"), true},
    {Value("r"), Value(List{1.0, 0.0, 0.0, 0.5}), false},
    {Value("none"), Value("none"), true},
    {Value("C0"), Value("tab:blue"), true},
    {Value("grey"), Value("gray"), true},
    };
    for (const Same &t : same) EXPECT_EQ(same_color(t.a, t.b), t.same) << t.a.repr().toStdString();
    struct Like { Value c; bool like; };
    const Like like[] = {
    {Value("C99"), true},
    {Value("xkcd:toxic green"), true},
    {Value("0.3"), true},
    {Value("0.3x"), false},
    {Value("#12345"), false},
    {Value("none"), true},
    };
    for (const Like &t : like) EXPECT_EQ(is_color_like(t.c), t.like) << t.c.repr().toStdString();
    // An unset value is no colour, and neither is the bare number in the next check, although the
    // string "0.3" is a grey. A grey level has to be given as text.
    EXPECT_FALSE(is_color_like(Value()));
    EXPECT_FALSE(is_color_like(Value(0.5)));
    // A list of two colours against a single one throws instead of returning false. Lists of the
    // same length are compared element by element, and it doesn't matter whether they hold strings
    // or values, as the next line shows.
    EXPECT_THROW(same_color(Value(QStringList{"r", "g"}), Value("r")), ValueError);
    EXPECT_TRUE(same_color(Value(QStringList{"r", "b"}), Value(List{Value("red"), Value("blue")})));
    EXPECT_FALSE(same_color(Value("g"), Value("green")));   // (0, 0.5, 0) against #008000
}

TEST(ColorConversion, ColourCycleComesFromTheCaller)
{
    // The cycle is the third argument and the index is taken modulo its length. With two entries
    // C1 is the blue one, and C2 goes to 2 mod 2 = 0, the red one.
    const QStringList cycle{QStringLiteral("red"), QStringLiteral("#0000ff")};
    expectRgba(to_rgba(Value("C1"), std::nullopt, cycle), 0, 0, 1, 1, "C1");
    expectRgba(to_rgba(Value("C2"), 0.5, cycle), 1, 0, 0, 0.5, "C2 wraps");
    // This index has 23 digits and doesn't fit a 64-bit integer, so the remainder can't be had by
    // first converting the whole number. The number is odd, so modulo 2 it picks entry 1, blue.
    expectRgba(to_rgba(Value("C12345678901234567890123"), std::nullopt, cycle), 0, 0, 1, 1, "long index");
    expectRgba(to_rgba(Value("C4"), std::nullopt, QStringList{}), 0, 0, 0, 1, "empty cycle is black");
    // A cycle entry may not itself refer to the cycle. It raises an error rather than being looked
    // up again, which for an entry naming itself would have no end.
    EXPECT_THROW(to_rgba(Value("C0"), std::nullopt, QStringList{QStringLiteral("C1")}), ValueError);
}

TEST(ColorConversion, RgbaArrays)
{
    // "none" as the whole argument gives an array without rows, like an empty list. Inside a list
    // it gives a row, as rows[1] below shows.
    EXPECT_TRUE(to_rgba_array(Value("none")).empty());
    EXPECT_TRUE(to_rgba_array(Value(List{})).empty());
    // A list of three numbers is one colour and not three greys, so a single row comes back. The
    // size is asserted before the row is read, since indexing an empty vector would be undefined.
    const auto one = to_rgba_array(Value(List{0.1, 0.2, 0.3}), 0.5);
    ASSERT_EQ(one.size(), 1u);
    expectRgba(one[0], 0.1, 0.2, 0.3, 0.5, "numeric colour");
    const auto rows = to_rgba_array(Value(List{Value("r"), Value("none"), Value(List{0.0, 1.0, 0.0, 0.2})}), 0.4);
    ASSERT_EQ(rows.size(), 3u);
    expectRgba(rows[0], 1, 0, 0, 0.4, "row 0");
    // Here arrays differ from single colours: to_rgba keeps "none" at alpha 0 whatever is passed,
    // but a "none" row in an array takes the given 0.4 and becomes translucent black.
    expectRgba(rows[1], 0, 0, 0, 0.4, "none row takes the alpha");
    expectRgba(rows[2], 0, 1, 0, 0.4, "row 2");
    // One colour is repeated to match the list of alphas, so two alphas give two blue rows. With
    // several colours the lengths have to agree: two and two are paired below, and three against
    // two throw.
    const auto perAlpha = to_rgba_array(Value("b"), std::vector<double>{0.1, 0.9});
    ASSERT_EQ(perAlpha.size(), 2u);
    expectRgba(perAlpha[1], 0, 0, 1, 0.9, "one colour, two alphas");
    const auto paired = to_rgba_array(Value(QStringList{"r", "g"}), std::vector<double>{0.3, 0.6});
    expectRgba(paired[1], 0, 0.5, 0, 0.6, "pairs");
    EXPECT_THROW(to_rgba_array(Value(QStringList{"r", "g", "b"}), std::vector<double>{0.3, 0.6}), ValueError);
    EXPECT_THROW(to_rgba_array(Value("nonsense")), ValueError);
    // One bad element spoils the whole array: the number 2 is no colour, and the valid "r" before
    // it doesn't save the call. The range check on alpha holds here as well, as 1.5 in the next
    // line shows.
    EXPECT_THROW(to_rgba_array(Value(List{Value("r"), Value(2)})), ValueError);
    EXPECT_THROW(to_rgba_array(Value(QStringList{"r"}), 1.5), ValueError);
}

TEST(ColorConversion, QColorAndNamedTables)
{
    // The eight-bit channels are rounded to the nearest step. Alpha 0.5 becomes 127.5 and is
    // expected as 128, in line with the rounding of to_hex.
    const QColor q = to_rgba(Value("tab:orange"), 0.5).toQColor();
    EXPECT_EQ(q.red(), 255);
    EXPECT_EQ(q.green(), 127);
    EXPECT_EQ(q.blue(), 14);
    EXPECT_EQ(q.alpha(), 128);
    expectRgba(Rgba::fromQColor(QColor(255, 0, 0, 255)), 1, 0, 0, 1, "from QColor");
    // The sizes catch a lost or doubled entry that no sampled colour would reveal. The first xkcd
    // entry also fixes that names are stored with their prefix and in table order, not sorted.
    EXPECT_EQ(base_colors().size(), 8u);
    EXPECT_EQ(tableau_colors().size(), 10u);
    EXPECT_EQ(css4_colors().size(), 148u);
    EXPECT_EQ(xkcd_colors().size(), 949u);
    EXPECT_EQ(xkcd_colors().front().first, QStringLiteral("xkcd:cloudy blue"));
    EXPECT_EQ(default_color_cycle().size(), 10);
    // Walks the table and asks the converter about each name, so an entry that the lookup can't
    // reach shows up under its own name.
    for (const auto &e : css4_colors()) EXPECT_TRUE(is_color_like(Value(e.first))) << e.first.toStdString();
}

// ---------------------------------------------------------------------------
// Colour maps

TEST(Colormaps, SamplesAgainstTheReference)
{
    // A lut of 0 is the table's way of saying that the map keeps its own size; the loop turns it
    // into an absent argument, because get_cmap refuses a real 0. The field x is the position
    // given to the map, with 0 to 1 as the normal range.
    struct Case { const char *name; int lut; double x, r, g, b, a; };
    // An entry is found by cutting x times the size down to a whole number: tab10 at 0.25 gives
    // 2.5 and so entry 2, the green. 1.0 belongs to the last entry. Unless set otherwise, -0.1 and
    // 1.1 give the first and last colours, and NaN gives transparent black. Resampled to 5, tab10
    // keeps the colours at 0, 0.25, 0.5, 0.75 and 1, so 0.25 now finds entry 1, which is the same
    // green.
    const Case cases[] = {
    {"viridis", 0, -0.1, 0.267004, 0.004874, 0.329415, 1.0},
    {"viridis", 0, 0.0, 0.267004, 0.004874, 0.329415, 1.0},
    {"viridis", 0, 0.1, 0.282623, 0.140926, 0.457517, 1.0},
    {"viridis", 0, 0.25, 0.229739, 0.322361, 0.545706, 1.0},
    {"viridis", 0, 0.333, 0.190631, 0.407061, 0.556089, 1.0},
    {"viridis", 0, 0.5, 0.127568, 0.566949, 0.550556, 1.0},
    {"viridis", 0, 0.77, 0.412913, 0.803041, 0.357269, 1.0},
    {"viridis", 0, 0.999, 0.993248, 0.906157, 0.143936, 1.0},
    {"viridis", 0, 1.0, 0.993248, 0.906157, 0.143936, 1.0},
    {"viridis", 0, 1.1, 0.993248, 0.906157, 0.143936, 1.0},
    {"viridis", 0, kNaN, 0.0, 0.0, 0.0, 0.0},
    {"jet", 0, -0.1, 0.0, 0.0, 0.5, 1.0},
    {"jet", 0, 0.0, 0.0, 0.0, 0.5, 1.0},
    {"jet", 0, 0.1, 0.0, 0.0, 0.945632798573975, 1.0},
    {"jet", 0, 0.25, 0.0, 0.503921568627451, 1.0, 1.0},
    {"jet", 0, 0.333, 0.0, 0.8333333333333334, 1.0, 1.0},
    {"jet", 0, 0.5, 0.4901960784313725, 1.0, 0.4775458570524984, 1.0},
    {"jet", 0, 0.77, 1.0, 0.5090777051561368, 0.0, 1.0},
    {"jet", 0, 0.999, 0.5, 0.0, 0.0, 1.0},
    {"jet", 0, 1.0, 0.5, 0.0, 0.0, 1.0},
    {"jet", 0, 1.1, 0.5, 0.0, 0.0, 1.0},
    {"jet", 0, kNaN, 0.0, 0.0, 0.0, 0.0},
    {"jet_r", 256, -0.1, 0.5, 0.0, 0.0, 1.0},
    {"jet_r", 256, 0.0, 0.5, 0.0, 0.0, 1.0},
    {"jet_r", 256, 0.1, 0.9456327985739751, 0.029774872912127923, 0.0, 1.0},
    {"jet_r", 256, 0.25, 1.0, 0.5962236746550473, 0.0, 1.0},
    {"jet_r", 256, 0.333, 1.0, 0.9012345679012346, 0.0, 1.0},
    {"jet_r", 256, 0.5, 0.4775458570524983, 1.0, 0.49019607843137264, 1.0},
    {"jet_r", 256, 0.77, 0.0, 0.40980392156862744, 1.0, 1.0},
    {"jet_r", 256, 0.999, 0.0, 0.0, 0.5, 1.0},
    {"jet_r", 256, 1.0, 0.0, 0.0, 0.5, 1.0},
    {"jet_r", 256, 1.1, 0.0, 0.0, 0.5, 1.0},
    {"jet_r", 256, kNaN, 0.0, 0.0, 0.0, 0.0},
    {"jet", 7, -0.1, 0.0, 0.0, 0.5, 1.0},
    {"jet", 7, 0.0, 0.0, 0.0, 0.5, 1.0},
    {"jet", 7, 0.1, 0.0, 0.0, 0.5, 1.0},
    {"jet", 7, 0.25, 0.0, 0.16666666666666666, 1.0, 1.0},
    {"jet", 7, 0.333, 0.0, 0.8333333333333334, 1.0, 1.0},
    {"jet", 7, 0.5, 0.4838709677419356, 1.0, 0.4838709677419356, 1.0},
    {"jet", 7, 0.77, 1.0, 0.28395061728395055, 0.0, 1.0},
    {"jet", 7, 0.999, 0.5, 0.0, 0.0, 1.0},
    {"jet", 7, 1.0, 0.5, 0.0, 0.0, 1.0},
    {"jet", 7, 1.1, 0.5, 0.0, 0.0, 1.0},
    {"jet", 7, kNaN, 0.0, 0.0, 0.0, 0.0},
    {"tab10", 0, -0.1, 0.12156862745098039, 0.4666666666666667, 0.7058823529411765, 1.0},
    {"tab10", 0, 0.0, 0.12156862745098039, 0.4666666666666667, 0.7058823529411765, 1.0},
    {"tab10", 0, 0.1, 1.0, 0.4980392156862745, 0.054901960784313725, 1.0},
    {"tab10", 0, 0.25, 0.17254901960784313, 0.6274509803921569, 0.17254901960784313, 1.0},
    {"tab10", 0, 0.333, 0.8392156862745098, 0.15294117647058825, 0.1568627450980392, 1.0},
    {"tab10", 0, 0.5, 0.5490196078431373, 0.33725490196078434, 0.29411764705882354, 1.0},
    {"tab10", 0, 0.77, 0.4980392156862745, 0.4980392156862745, 0.4980392156862745, 1.0},
    {"tab10", 0, 0.999, 0.09019607843137255, 0.7450980392156863, 0.8117647058823529, 1.0},
    {"tab10", 0, 1.0, 0.09019607843137255, 0.7450980392156863, 0.8117647058823529, 1.0},
    {"tab10", 0, 1.1, 0.09019607843137255, 0.7450980392156863, 0.8117647058823529, 1.0},
    {"tab10", 0, kNaN, 0.0, 0.0, 0.0, 0.0},
    {"tab10", 5, -0.1, 0.12156862745098039, 0.4666666666666667, 0.7058823529411765, 1.0},
    {"tab10", 5, 0.0, 0.12156862745098039, 0.4666666666666667, 0.7058823529411765, 1.0},
    {"tab10", 5, 0.1, 0.12156862745098039, 0.4666666666666667, 0.7058823529411765, 1.0},
    {"tab10", 5, 0.25, 0.17254901960784313, 0.6274509803921569, 0.17254901960784313, 1.0},
    {"tab10", 5, 0.333, 0.17254901960784313, 0.6274509803921569, 0.17254901960784313, 1.0},
    {"tab10", 5, 0.5, 0.5490196078431373, 0.33725490196078434, 0.29411764705882354, 1.0},
    {"tab10", 5, 0.77, 0.4980392156862745, 0.4980392156862745, 0.4980392156862745, 1.0},
    {"tab10", 5, 0.999, 0.09019607843137255, 0.7450980392156863, 0.8117647058823529, 1.0},
    {"tab10", 5, 1.0, 0.09019607843137255, 0.7450980392156863, 0.8117647058823529, 1.0},
    {"tab10", 5, 1.1, 0.09019607843137255, 0.7450980392156863, 0.8117647058823529, 1.0},
    {"tab10", 5, kNaN, 0.0, 0.0, 0.0, 0.0},
    {"Blues", 3, -0.1, 0.9686274509803922, 0.984313725490196, 1.0, 1.0},
    {"Blues", 3, 0.0, 0.9686274509803922, 0.984313725490196, 1.0, 1.0},
    {"Blues", 3, 0.1, 0.9686274509803922, 0.984313725490196, 1.0, 1.0},
    {"Blues", 3, 0.25, 0.9686274509803922, 0.984313725490196, 1.0, 1.0},
    {"Blues", 3, 0.333, 0.9686274509803922, 0.984313725490196, 1.0, 1.0},
    {"Blues", 3, 0.5, 0.4196078431372549, 0.6823529411764706, 0.8392156862745098, 1.0},
    {"Blues", 3, 0.77, 0.03137254901960784, 0.18823529411764706, 0.4196078431372549, 1.0},
    {"Blues", 3, 0.999, 0.03137254901960784, 0.18823529411764706, 0.4196078431372549, 1.0},
    {"Blues", 3, 1.0, 0.03137254901960784, 0.18823529411764706, 0.4196078431372549, 1.0},
    {"Blues", 3, 1.1, 0.03137254901960784, 0.18823529411764706, 0.4196078431372549, 1.0},
    {"Blues", 3, kNaN, 0.0, 0.0, 0.0, 0.0},
    {"twilight_r", 12, -0.1, 0.8857115512284565, 0.8500218611585632, 0.8857253899008712, 1.0},
    {"twilight_r", 12, 0.0, 0.8857115512284565, 0.8500218611585632, 0.8857253899008712, 1.0},
    {"twilight_r", 12, 0.1, 0.8229463511042843, 0.7182917733129006, 0.6464164243818421, 1.0},
    {"twilight_r", 12, 0.25, 0.6644363246987884, 0.2864048361425618, 0.31417223403606975, 1.0},
    {"twilight_r", 12, 0.333, 0.6644363246987884, 0.2864048361425618, 0.31417223403606975, 1.0},
    {"twilight_r", 12, 0.5, 0.24367372557466271, 0.06841985515092269, 0.3121652405088837, 1.0},
    {"twilight_r", 12, 0.77, 0.45773377230160567, 0.6039363004658646, 0.7575693690185916, 1.0},
    {"twilight_r", 12, 0.999, 0.8857501584075443, 0.8500092494306783, 0.8879736506427196, 1.0},
    {"twilight_r", 12, 1.0, 0.8857501584075443, 0.8500092494306783, 0.8879736506427196, 1.0},
    {"twilight_r", 12, 1.1, 0.8857501584075443, 0.8500092494306783, 0.8879736506427196, 1.0},
    {"twilight_r", 12, kNaN, 0.0, 0.0, 0.0, 0.0},
    {"flag", 10, -0.1, 1.0, 0.0, 0.0, 1.0},
    {"flag", 10, 0.0, 1.0, 0.0, 0.0, 1.0},
    {"flag", 10, 0.1, 0.0, 0.0, 0.0, 1.0},
    {"flag", 10, 0.25, 0.0, 8.572527594031472e-16, 1.0, 1.0},
    {"flag", 10, 0.333, 1.0, 1.0, 1.0, 1.0},
    {"flag", 10, 0.5, 0.0, 0.0, 0.0, 1.0},
    {"flag", 10, 0.77, 1.0, 1.0, 1.0, 1.0},
    {"flag", 10, 0.999, 0.0, 0.0, 0.0, 1.0},
    {"flag", 10, 1.0, 0.0, 0.0, 0.0, 1.0},
    {"flag", 10, 1.1, 0.0, 0.0, 0.0, 1.0},
    {"flag", 10, kNaN, 0.0, 0.0, 0.0, 0.0},
    {"cubehelix", 0, -0.1, 0.0, 0.0, 0.0, 1.0},
    {"cubehelix", 0, 0.0, 0.0, 0.0, 0.0, 1.0},
    {"cubehelix", 0, 0.1, 0.10120483036935347, 0.08028952282539623, 0.18460915180334375, 1.0},
    {"cubehelix", 0, 0.25, 0.08523511613408935, 0.32661779003565533, 0.2973201282529313, 1.0},
    {"cubehelix", 0, 0.333, 0.1700423212105796, 0.43679759647517286, 0.22372555555555548, 1.0},
    {"cubehelix", 0, 0.5, 0.6328422475018423, 0.4747981096220677, 0.29070209208025455, 1.0},
    {"cubehelix", 0, 0.77, 0.7672238761998175, 0.7429785820439159, 0.9456781644731656, 1.0},
    {"cubehelix", 0, 0.999, 1.0, 1.0, 1.0, 1.0},
    {"cubehelix", 0, 1.0, 1.0, 1.0, 1.0, 1.0},
    {"cubehelix", 0, 1.1, 1.0, 1.0, 1.0, 1.0},
    {"cubehelix", 0, kNaN, 0.0, 0.0, 0.0, 0.0},
    {"gnuplot2_r", 9, -0.1, 1.0, 1.0, 1.0, 1.0},
    {"gnuplot2_r", 9, 0.0, 1.0, 1.0, 1.0, 1.0},
    {"gnuplot2_r", 9, 0.1, 1.0, 1.0, 1.0, 1.0},
    {"gnuplot2_r", 9, 0.25, 1.0, 0.66, 0.3400000000000001, 1.0},
    {"gnuplot2_r", 9, 0.333, 1.0, 0.66, 0.3400000000000001, 1.0},
    {"gnuplot2_r", 9, 0.5, 0.78125, 0.16000000000000003, 0.8400000000000001, 1.0},
    {"gnuplot2_r", 9, 0.77, 0.0, 0.0, 1.0, 1.0},
    {"gnuplot2_r", 9, 0.999, 0.0, 0.0, 0.0, 1.0},
    {"gnuplot2_r", 9, 1.0, 0.0, 0.0, 0.0, 1.0},
    {"gnuplot2_r", 9, 1.1, 0.0, 0.0, 0.0, 1.0},
    {"gnuplot2_r", 9, kNaN, 0.0, 0.0, 0.0, 0.0},
    {"terrain", 0, -0.1, 0.2, 0.2, 0.6, 1.0},
    {"terrain", 0, 0.0, 0.2, 0.2, 0.6, 1.0},
    {"terrain", 0, 0.1, 0.06928104575163399, 0.461437908496732, 0.8614379084967321, 1.0},
    {"terrain", 0, 0.25, 0.00392156862745098, 0.8007843137254902, 0.4007843137254902, 1.0},
    {"terrain", 0, 0.333, 0.3333333333333333, 0.8666666666666667, 0.4666666666666667, 1.0},
    {"terrain", 0, 0.5, 0.996078431372549, 0.9949803921568627, 0.5978823529411764, 1.0},
    {"terrain", 0, 0.77, 0.5450980392156862, 0.4177254901960784, 0.3904313725490196, 1.0},
    {"terrain", 0, 0.999, 1.0, 1.0, 1.0, 1.0},
    {"terrain", 0, 1.0, 1.0, 1.0, 1.0, 1.0},
    {"terrain", 0, 1.1, 1.0, 1.0, 1.0, 1.0},
    {"terrain", 0, kNaN, 0.0, 0.0, 0.0, 0.0},
    {"seismic_r", 11, -0.1, 0.5, 0.0, 0.0, 1.0},
    {"seismic_r", 11, 0.0, 0.5, 0.0, 0.0, 1.0},
    {"seismic_r", 11, 0.1, 0.7, 0.0, 0.0, 1.0},
    {"seismic_r", 11, 0.25, 0.9, 0.0, 0.0, 1.0},
    {"seismic_r", 11, 0.333, 1.0, 0.20000000000000018, 0.20000000000000018, 1.0},
    {"seismic_r", 11, 0.5, 1.0, 1.0, 1.0, 1.0},
    {"seismic_r", 11, 0.77, 0.0, 0.0, 0.86, 1.0},
    {"seismic_r", 11, 0.999, 0.0, 0.0, 0.3, 1.0},
    {"seismic_r", 11, 1.0, 0.0, 0.0, 0.3, 1.0},
    {"seismic_r", 11, 1.1, 0.0, 0.0, 0.3, 1.0},
    {"seismic_r", 11, kNaN, 0.0, 0.0, 0.0, 0.0},
    {"Paired_r", 0, -0.1, 0.6941176470588235, 0.34901960784313724, 0.1568627450980392, 1.0},
    {"Paired_r", 0, 0.0, 0.6941176470588235, 0.34901960784313724, 0.1568627450980392, 1.0},
    {"Paired_r", 0, 0.1, 1.0, 1.0, 0.6, 1.0},
    {"Paired_r", 0, 0.25, 0.792156862745098, 0.6980392156862745, 0.8392156862745098, 1.0},
    {"Paired_r", 0, 0.333, 0.792156862745098, 0.6980392156862745, 0.8392156862745098, 1.0},
    {"Paired_r", 0, 0.5, 0.8901960784313725, 0.10196078431372549, 0.10980392156862745, 1.0},
    {"Paired_r", 0, 0.77, 0.6980392156862745, 0.8745098039215686, 0.5411764705882353, 1.0},
    {"Paired_r", 0, 0.999, 0.6509803921568628, 0.807843137254902, 0.8901960784313725, 1.0},
    {"Paired_r", 0, 1.0, 0.6509803921568628, 0.807843137254902, 0.8901960784313725, 1.0},
    {"Paired_r", 0, 1.1, 0.6509803921568628, 0.807843137254902, 0.8901960784313725, 1.0},
    {"Paired_r", 0, kNaN, 0.0, 0.0, 0.0, 0.0},
    {"CMRmap", 20, -0.1, 0.0, 0.0, 0.0, 1.0},
    {"CMRmap", 20, 0.0, 0.0, 0.0, 0.0, 1.0},
    {"CMRmap", 20, 0.1, 0.1263157894736842, 0.1263157894736842, 0.42105263157894735, 1.0},
    {"CMRmap", 20, 0.25, 0.33157894736842103, 0.15526315789473683, 0.7236842105263158, 1.0},
    {"CMRmap", 20, 0.333, 0.45789473684210524, 0.1763157894736842, 0.618421052631579, 1.0},
    {"CMRmap", 20, 0.5, 0.9789473684210527, 0.3026315789473684, 0.11842105263157895, 1.0},
    {"CMRmap", 20, 0.77, 0.9, 0.7973684210526316, 0.22631578947368422, 1.0},
    {"CMRmap", 20, 0.999, 1.0, 1.0, 1.0, 1.0},
    {"CMRmap", 20, 1.0, 1.0, 1.0, 1.0, 1.0},
    {"CMRmap", 20, 1.1, 1.0, 1.0, 1.0, 1.0},
    {"CMRmap", 20, kNaN, 0.0, 0.0, 0.0, 0.0},
    {"gist_stern", 0, -0.1, 0.0, 0.0, 0.0, 1.0},
    {"gist_stern", 0, 0.0, 0.0, 0.0, 0.0, 1.0},
    {"gist_stern", 0, 0.1, 0.7840806100217865, 0.09803921568627451, 0.19607843137254902, 1.0},
    {"gist_stern", 0, 0.25, 0.25098039215686274, 0.25098039215686274, 0.5019607843137255, 1.0},
    {"gist_stern", 0, 0.333, 0.3333333333333333, 0.3333333333333333, 0.6666666666666666, 1.0},
    {"gist_stern", 0, 0.5, 0.5019607843137255, 0.5019607843137255, 0.9916562369628703, 1.0},
    {"gist_stern", 0, 0.77, 0.7725490196078431, 0.7725490196078432, 0.14169441361450263, 1.0},
    {"gist_stern", 0, 0.999, 1.0, 1.0, 1.0, 1.0},
    {"gist_stern", 0, 1.0, 1.0, 1.0, 1.0, 1.0},
    {"gist_stern", 0, 1.1, 1.0, 1.0, 1.0, 1.0},
    {"gist_stern", 0, kNaN, 0.0, 0.0, 0.0, 0.0},
    {"hsv", 0, -0.1, 1.0, 0.0, 0.0, 1.0},
    {"hsv", 0, 0.0, 1.0, 0.0, 0.0, 1.0},
    {"hsv", 0, 0.1, 1.0, 0.5790446966917554, 0.0, 1.0},
    {"hsv", 0, 0.25, 0.5176455764691059, 1.0, 0.0, 1.0},
    {"hsv", 0, 0.333, 0.03124934374934376, 1.0, 1.3125013124790507e-06, 1.0},
    {"hsv", 0, 0.5, 0.0, 1.0, 0.9647031631761764, 1.0},
    {"hsv", 0, 0.77, 0.5628663036751272, 0.0, 1.0, 1.0},
    {"hsv", 0, 0.999, 1.0, 0.0, 0.09375, 1.0},
    {"hsv", 0, 1.0, 1.0, 0.0, 0.09375, 1.0},
    {"hsv", 0, 1.1, 1.0, 0.0, 0.09375, 1.0},
    {"hsv", 0, kNaN, 0.0, 0.0, 0.0, 0.0},
    {"prism", 0, -0.1, 1.0, 0.0, 0.0, 1.0},
    {"prism", 0, 0.0, 1.0, 0.0, 0.0, 1.0},
    {"prism", 0, 0.1, 1.0, 0.0, 0.0, 1.0},
    {"prism", 0, 0.25, 0.0, 0.34062561966114185, 0.7667196711440933, 1.0},
    {"prism", 0, 0.333, 0.1980097067126243, 0.9128594710927294, 0.0, 1.0},
    {"prism", 0, 0.5, 1.0, 0.8450918051812084, 0.0, 1.0},
    {"prism", 0, 0.77, 1.0, 0.08990496383064242, 0.0, 1.0},
    {"prism", 0, 0.999, 0.32950712519534225, 0.99825489314128, 0.0, 1.0},
    {"prism", 0, 1.0, 0.32950712519534225, 0.99825489314128, 0.0, 1.0},
    {"prism", 0, 1.1, 0.32950712519534225, 0.99825489314128, 0.0, 1.0},
    {"prism", 0, kNaN, 0.0, 0.0, 0.0, 0.0},
    };
    for (const Case &t : cases) {
        const Colormap cmap = get_cmap(QString::fromLatin1(t.name), t.lut ? std::optional<int>(t.lut) : std::nullopt);
        expectRgba(cmap(t.x), t.r, t.g, t.b, t.a,
                   std::string(t.name) + " lut " + std::to_string(t.lut) + " x " + std::to_string(t.x));
    }
}

TEST(Colormaps, EveryRegisteredTableMatches)
{
    // Each map is boiled down to its number of entries and one weighted sum over its whole table,
    // which is worked out again in the loop below.
    struct Sum { const char *name; int N; double sum; };
    // The rows have to stay in the order of the registry, as they are matched by position: first
    // the 83 plain maps, then the reversed ones in the same order. A new map therefore needs two
    // rows, and the index 83 checked further down moves with it.
    const Sum sums[] = {
    {"magma", 256, 237807.14988699998},
    {"inferno", 256, 217576.85442599998},
    {"plasma", 256, 226014.609603},
    {"viridis", 256, 227685.992806},
    {"cividis", 256, 233137.705266},
    {"twilight", 510, 892308.9908584123},
    {"twilight_shifted", 510, 891321.9230483307},
    {"turbo", 256, 213168.86222},
    {"Blues", 256, 245049.63026528258},
    {"BrBG", 256, 247060.96793540946},
    {"BuGn", 256, 221000.34017685504},
    {"BuPu", 256, 235166.71212610533},
    {"CMRmap", 256, 235693.24549019604},
    {"GnBu", 256, 252091.57634755864},
    {"Greens", 256, 214565.68175317184},
    {"Greys", 256, 209181.0974855825},
    {"OrRd", 256, 202504.3852056901},
    {"Oranges", 256, 200378.9634140715},
    {"PRGn", 256, 247394.70465205688},
    {"PiYG", 256, 250374.80030757404},
    {"PuBu", 256, 240540.35291041908},
    {"PuBuGn", 256, 233637.41797770085},
    {"PuOr", 256, 250613.59392541333},
    {"PuRd", 256, 216516.08163014223},
    {"Purples", 256, 242015.4244675125},
    {"RdBu", 256, 260515.108342945},
    {"RdGy", 256, 246320.1319492503},
    {"RdPu", 256, 225219.25167243366},
    {"RdYlBu", 256, 267416.97131872363},
    {"RdYlGn", 256, 239403.10865051905},
    {"Reds", 256, 196206.83466359094},
    {"Spectral", 256, 260486.57577854668},
    {"Wistia", 256, 210630.8493041138},
    {"YlGn", 256, 214650.70702037675},
    {"YlGnBu", 256, 234163.45048827375},
    {"YlOrBr", 256, 198656.13976163015},
    {"YlOrRd", 256, 199344.63237216457},
    {"afmhot", 256, 250848.37647058823},
    {"autumn", 256, 208341.3333333333},
    {"binary", 256, 197376.0},
    {"bone", 256, 265043.0791732859},
    {"brg", 256, 183766.0862745098},
    {"bwr", 256, 251944.65882352943},
    {"cool", 256, 274133.3333333334},
    {"coolwarm", 256, 253290.94602999772},
    {"copper", 256, 224270.1936902782},
    {"cubehelix", 256, 264333.39034095895},
    {"flag", 256, 218492.08042133824},
    {"gist_earth", 256, 244650.5648630742},
    {"gist_gray", 256, 263168.0},
    {"gist_heat", 256, 209889.15294117643},
    {"gist_ncar", 256, 243983.59432449864},
    {"gist_rainbow", 256, 245573.33196412897},
    {"gist_stern", 256, 251767.5052415749},
    {"gist_yarg", 256, 197376.0},
    {"gnuplot", 256, 200053.7511263382},
    {"gnuplot2", 256, 245753.00252450982},
    {"gray", 256, 263168.0},
    {"hot", 256, 230859.35728747028},
    {"hsv", 256, 237575.51944542074},
    {"jet", 256, 214162.1349614637},
    {"nipy_spectral", 256, 201516.22140588236},
    {"ocean", 256, 242570.0},
    {"pink", 256, 281208.1641102611},
    {"prism", 256, 211716.2579599513},
    {"rainbow", 256, 243237.32891087147},
    {"seismic", 256, 209817.97647058824},
    {"spring", 256, 241237.33333333334},
    {"summer", 256, 247816.53333333333},
    {"terrain", 256, 258657.52878431373},
    {"winter", 256, 241237.33333333334},
    {"Accent", 8, 249.92549019607844},
    {"Dark2", 8, 228.2156862745098},
    {"Paired", 12, 559.0078431372549},
    {"Pastel1", 9, 414.30588235294124},
    {"Pastel2", 8, 324.4509803921569},
    {"Set1", 9, 318.6745098039215},
    {"Set2", 8, 283.2},
    {"Set3", 12, 655.8039215686274},
    {"tab10", 10, 386.8666666666667},
    {"tab20", 20, 1637.4627450980392},
    {"tab20b", 20, 1513.0235294117647},
    {"tab20c", 20, 1684.450980392157},
    {"magma_r", 256, 193808.501694},
    {"inferno_r", 256, 185141.641854},
    {"plasma_r", 256, 213465.790416},
    {"viridis_r", 256, 212781.347094},
    {"cividis_r", 256, 208459.383761},
    {"twilight_r", 510, 933723.3119112423},
    {"twilight_shifted_r", 510, 934710.3797213238},
    {"turbo_r", 256, 242187.84721000004},
    {"Blues_r", 256, 291563.3027297193},
    {"BrBG_r", 256, 238346.34440599772},
    {"BuGn_r", 256, 284055.4511649366},
    {"BuPu_r", 256, 286299.5163091119},
    {"CMRmap_r", 256, 200685.09490196078},
    {"GnBu_r", 256, 288195.31244905805},
    {"Greens_r", 256, 273098.610319108},
    {"Greys_r", 256, 277865.61993079586},
    {"OrRd_r", 256, 264652.45699346403},
    {"Oranges_r", 256, 259993.41078046907},
    {"PRGn_r", 256, 254805.15171088043},
    {"PiYG_r", 256, 261537.69965397922},
    {"PuBu_r", 256, 288220.4149173395},
    {"PuBuGn_r", 256, 286331.4796462899},
    {"PuOr_r", 256, 238611.38869665514},
    {"PuRd_r", 256, 275584.8070742022},
    {"Purples_r", 256, 290652.2650672818},
    {"RdBu_r", 256, 242265.54232987313},
    {"RdGy_r", 256, 240150.94894271434},
    {"RdPu_r", 256, 276053.43643214146},
    {"RdYlBu_r", 256, 242568.8092272203},
    {"RdYlGn_r", 256, 233367.07597078045},
    {"Reds_r", 256, 257324.7904036909},
    {"Spectral_r", 256, 241957.98885044217},
    {"Wistia_r", 256, 233891.3695347943},
    {"YlGn_r", 256, 268713.96023068053},
    {"YlGnBu_r", 256, 276057.9361168781},
    {"YlOrBr_r", 256, 257963.10563629374},
    {"YlOrRd_r", 256, 251398.2314494425},
    {"afmhot_r", 256, 176928.6274509804},
    {"autumn_r", 256, 186410.66666666663},
    {"binary_r", 256, 263168.0},
    {"bone_r", 256, 199336.75366723762},
    {"brg_r", 256, 194731.41960784316},
    {"bwr_r", 256, 273875.3254901961},
    {"cool_r", 256, 285098.6666666666},
    {"coolwarm_r", 256, 277258.34290211916},
    {"copper_r", 256, 178529.06658857875},
    {"cubehelix_r", 256, 196916.0880232053},
    {"flag_r", 256, 219805.41490397794},
    {"gist_earth_r", 256, 209536.6862204657},
    {"gist_gray_r", 256, 197376.0},
    {"gist_heat_r", 256, 155084.60980392157},
    {"gist_ncar_r", 256, 225265.19417823828},
    {"gist_rainbow_r", 256, 219226.0779883918},
    {"gist_stern_r", 256, 215108.1096727322},
    {"gist_yarg_r", 256, 263168.0},
    {"gnuplot_r", 256, 202534.97268821992},
    {"gnuplot2_r", 256, 215122.16213235294},
    {"gray_r", 256, 197376.0},
    {"hot_r", 256, 170374.6554169521},
    {"hsv_r", 256, 224416.41134387034},
    {"jet_r", 256, 240623.55967752586},
    {"nipy_spectral_r", 256, 207762.79631568625},
    {"ocean_r", 256, 185335.0},
    {"pink_r", 256, 227459.98461512482},
    {"prism_r", 256, 211124.9527012229},
    {"rainbow_r", 256, 265975.48027740396},
    {"seismic_r", 256, 228834.05803921568},
    {"spring_r", 256, 252202.66666666663},
    {"summer_r", 256, 225885.86666666664},
    {"terrain_r", 256, 247905.25403921568},
    {"winter_r", 256, 235754.66666666666},
    {"Accent_r", 8, 278.9921568627451},
    {"Dark2_r", 8, 233.46666666666667},
    {"Paired_r", 12, 577.7529411764706},
    {"Pastel1_r", 9, 401.38039215686274},
    {"Pastel2_r", 8, 323.37254901960785},
    {"Set1_r", 9, 298.1882352941176},
    {"Set2_r", 8, 279.88235294117646},
    {"Set3_r", 12, 655.2078431372549},
    {"tab10_r", 10, 364.8862745098039},
    {"tab20_r", 20, 1561.2078431372547},
    {"tab20b_r", 20, 1481.0},
    {"tab20c_r", 20, 1644.8313725490198},
    };
    const QStringList &names = colormap_names();
    // This has to stop the test rather than just report, because the loop indexes sums by the
    // position in names and would run past the end of the table if the registry were longer.
    ASSERT_EQ(names.size(), int(std::size(sums)));
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(names[i], QString::fromLatin1(sums[i].name)) << "registry order at " << i;
        const Colormap cmap = get_cmap(names[i]);
        ASSERT_EQ(cmap.N(), sums[i].N) << sums[i].name;
        double s = 0;
        for (int k = 0; k < cmap.N(); ++k) {
            const Rgba c = cmap.lut()[size_t(k)];
            // The weights depend on the position and the channel, so swapped entries or swapped
            // channels change the sum. For gray, with red, green and blue all k / 255, an entry
            // adds (k + 1) * (6k / 255 + 4), and over 256 entries this comes to 263168, the number
            // in the table.
            s += (k + 1) * (c.r + 2 * c.g + 3 * c.b + 4 * c.a);
        }
        // The tolerance is wider than the default because rounding errors add up over hundreds of
        // terms. It is still tight: for a sum of 263168 it allows about 2.6e-6, while one step of
        // 1 / 255 in the red of the very first entry already shifts the sum by 0.0039.
        EXPECT_TRUE(close(sums[i].sum, s, 1e-11)) << sums[i].name;
    }
    EXPECT_EQ(names[83], QStringLiteral("magma_r"));
    EXPECT_TRUE(is_colormap_name(QStringLiteral("jet_r")));
    // Map names are case-sensitive, unlike the names of colours. Without a name, get_cmap falls
    // back to viridis, as the next line expects.
    EXPECT_FALSE(is_colormap_name(QStringLiteral("JET")));
    EXPECT_EQ(get_cmap().name(), QStringLiteral("viridis"));
}

TEST(Colormaps, ExtremesAndAlpha)
{
    // The arguments are the bad, under and over colours, in this order. NaN finds the red, values
    // below 0 the half-transparent blue and values above 1 the green. Inside the range nothing
    // changes.
    const Colormap base = get_cmap("viridis").with_extremes(Value("r"), Value(List{0.0, 0.0, 1.0, 0.5}), Value("#00ff00"));
    expectRgba(base(-1.0), 0.0, 0.0, 1.0, 0.5, "with_extremes -1.0");
    expectRgba(base(2.0), 0.0, 1.0, 0.0, 1.0, "with_extremes 2.0");
    expectRgba(base(kNaN), 1.0, 0.0, 0.0, 1.0, "with_extremes kNaN");
    expectRgba(base(0.5), 0.127568, 0.566949, 0.550556, 1.0, "with_extremes 0.5");
    // Reversing also swaps the under and over colours, so that they stay at their ends of the
    // scale: -1.0 now gives the green that 2.0 gave before.
    const Colormap rev = base.reversed();
    EXPECT_EQ(rev.name(), QStringLiteral("viridis_r"));
    expectRgba(rev(-1.0), 0.0, 1.0, 0.0, 1.0, "reversed -1.0");
    expectRgba(rev(2.0), 0.0, 0.0, 1.0, 0.5, "reversed 2.0");
    // A fully transparent bad colour stays (0, 0, 0, 0) even when an alpha is passed, so missing
    // data doesn't turn into a dark patch. A visible bad colour, like the red in the next check,
    // does take the alpha.
    expectRgba(get_cmap("viridis")(kNaN, 0.5), 0, 0, 0, 0, "transparent bad ignores alpha");
    expectRgba(base(kNaN, 0.5), 1, 0, 0, 0.5, "red bad takes alpha");
    // An alpha beyond 1 is clipped when a map is called, whereas to_rgba throws for it.
    expectRgba(get_cmap("viridis")(0.5, 1.7), 0.127568, 0.566949, 0.550556, 1.0, "alpha clipped");
    // Extreme colours survive resampling; the copy is independent of the registry.
    const Colormap small = base.resampled(4);
    expectRgba(small.get_over(), 0, 1, 0, 1, "over after resampling");
    // Changing this map must not reach later callers of get_cmap. The under colour of a fresh jet
    // is still its first entry, (0, 0, 0.5).
    Colormap mine = get_cmap("jet");
    mine.set_under(Value("k"));
    expectRgba(get_cmap("jet").get_under(), 0, 0, 0.5, 1, "registry unchanged");
}

TEST(Colormaps, MadeFromListsAndSegments)
{
    // Plain colours are spread evenly, here at 0, 0.5 and 1, and the five entries lie at i / 4.
    // Entry 1 is halfway from red to white. Entry 3 is halfway from white to the translucent blue,
    // and its alpha of 0.75 shows that alpha is interpolated like the other channels.
    const auto even = LinearSegmentedColormap::from_list("x", Value(List{Value("red"), Value("white"), Value(List{0.0, 0.0, 1.0, 0.5})}), 5);
    const double evenRef[][4] = {
    {1.0, 0.0, 0.0, 1.0},
    {1.0, 0.5, 0.5, 1.0},
    {1.0, 1.0, 1.0, 1.0},
    {0.5, 0.5, 1.0, 0.75},
    {0.0, 0.0, 1.0, 0.5},
    };
    for (int i = 0; i < 5; ++i) expectRgba(even.from_index(i), evenRef[i][0], evenRef[i][1], evenRef[i][2], evenRef[i][3], "even " + std::to_string(i));

    // Pairs give each colour its own position, and the seven entries lie at i / 6. Entry 1 is at
    // 0.1667, which is 0.1667 / 0.3 = 0.5556 of the way from black to red. Entry 2 is at 0.3333,
    // just past the stop at 0.3, so a little green from the yellow is mixed in.
    const auto pairs = LinearSegmentedColormap::from_list(
        "p", Value(List{Value(List{0, Value("k")}), Value(List{0.3, Value("r")}), Value(List{1, Value("y")})}), 7);
    const double pairRef[][4] = {
    {0.0, 0.0, 0.0, 1.0},
    {0.5555555555555556, 0.0, 0.0, 1.0},
    {0.9880952380952381, 0.03571428571428574, 0.0, 1.0},
    {0.9285714285714286, 0.2142857142857143, 0.0, 1.0},
    {0.8690476190476191, 0.3928571428571429, 0.0, 1.0},
    {0.8095238095238095, 0.5714285714285714, 0.0, 1.0},
    {0.75, 0.75, 0.0, 1.0},
    };
    for (int i = 0; i < 7; ++i) expectRgba(pairs.from_index(i), pairRef[i][0], pairRef[i][1], pairRef[i][2], pairRef[i][3], "pairs " + std::to_string(i));

    SegmentData seg;
    // A row holds a position, the value reached from the left and the value that goes on to the
    // right. The middle row makes red climb to 1 at 0.5 and start again from 0 there, which is why
    // the expected red falls from 0.758 at entry 2 to 0.0066 at entry 3.
    seg.red.rows = {{0, 0, 0}, {0.5, 1, 0}, {1, 1, 1}};
    seg.green.rows = {{0, 0, 0}, {1, 1, 1}};
    seg.blue.rows = {{0, 1, 1}, {0.4, 0.2, 0.2}, {1, 0, 0}};
    // Gamma bends the positions and not the colours: entry i of 9 is read at (i / 8) to the power
    // 0.7. Entry 1 is read at 0.2333, which is its green as such, and its red is 0.2333 / 0.5 =
    // 0.4665.
    const LinearSegmentedColormap g("g", seg, 9, 0.7);
    // With a gamma the reversed map is not the table read backwards. The curves are mirrored and
    // then sampled at the same bent positions, so entry 1 looks up the original curves at 1 -
    // 0.2333 = 0.7667. Its red is (0.7667 - 0.5) / 0.5 = 0.5335, while entry 7 of the forward map
    // has 0.8215.
    const Colormap gr = g.reversed();
    // Columns 0 to 3 are the forward map and columns 4 to 7 the reversed one, both at the same
    // entry number.
    const double segRef[][8] = {
    {0.0, 0.0, 1.0, 1.0, 1.0, 1.0, 0.0, 1.0},
    {0.46651649576840376, 0.23325824788420188, 0.5334835042315962, 1.0, 0.5334835042315962, 0.7667417521157981, 0.07775274929473397, 1.0},
    {0.7578582832551991, 0.37892914162759955, 0.2421417167448009, 1.0, 0.2421417167448009, 0.6210708583724005, 0.1263097138758665, 1.0},
    {0.0065883115208820175, 0.503294155760441, 0.16556861474651968, 1.0, 0.993411688479118, 0.496705844239559, 0.1677647185868137, 1.0},
    {0.2311444133449163, 0.6155722066724582, 0.1281425977758473, 1.0, 0.7688555866550837, 0.38442779332754184, 0.23114441334491637, 1.0},
    {0.43928237703290596, 0.719641188516453, 0.09345293716118236, 1.0, 0.560717622967094, 0.280358811483547, 0.439282377032906, 1.0},
    {0.6352075363540266, 0.8176037681770133, 0.060798743940995575, 1.0, 0.3647924636459734, 0.1823962318229867, 0.6352075363540266, 1.0},
    {0.8215270827301828, 0.9107635413650914, 0.029745486211636196, 1.0, 0.17847291726981718, 0.08923645863490859, 0.8215270827301828, 1.0},
    {1.0, 1.0, 0.0, 1.0, 0.0, 0.0, 1.0, 1.0},
    };
    for (int i = 0; i < 9; ++i) {
        expectRgba(g.from_index(i), segRef[i][0], segRef[i][1], segRef[i][2], segRef[i][3], "gamma " + std::to_string(i));
        expectRgba(gr.from_index(i), segRef[i][4], segRef[i][5], segRef[i][6], segRef[i][7], "reversed " + std::to_string(i));
    }

    // Asked for more entries than it has colours, a listed map repeats them: r, g, b, r, g.
    // Reversing works on this filled list, so the result starts with g, and not with b as the
    // reversed three colours would.
    const ListedColormap listed(Value(QStringList{"r", "g", "b"}), "from_list", 5);
    const Colormap lr = listed.reversed();
    const char *hexes[] = {"#008000", "#ff0000", "#0000ff", "#008000", "#ff0000"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(to_hex(lr.from_index(i)), QString::fromLatin1(hexes[i]));
}

TEST(Colormaps, IndicesAndBadInput)
{
    const Colormap jet = get_cmap("jet", 10).with_extremes(Value("w"), Value("r"), Value("b"));
    // from_indices takes entry numbers and not positions from 0 to 1. For ten entries 0 to 9 are
    // valid, a negative number is under, 10 and beyond are over, and NaN is bad. The extremes were
    // set to three distinct colours so that a mix-up would show.
    const auto c = jet.from_indices({-1, 0, 9, 10, 13, kNaN});
    expectRgba(c[0], 1, 0, 0, 1, "under");
    EXPECT_EQ(c[1], jet.lut()[0]);
    EXPECT_EQ(c[2], jet.lut()[9]);
    expectRgba(c[3], 0, 0, 1, 1, "over");
    expectRgba(c[4], 0, 0, 1, 1, "far over");
    expectRgba(c[5], 1, 1, 1, 1, "bad");
    EXPECT_TRUE(get_cmap("gray").is_gray());
    EXPECT_FALSE(get_cmap("jet").is_gray());

    EXPECT_THROW(get_cmap("no_such_map"), ValueError);
    EXPECT_THROW(get_cmap("jet", 0), ValueError);
    // The size has an upper limit as well, and 16777216 entries are beyond it, so a wild number
    // raises an error instead of building a huge table.
    EXPECT_THROW(get_cmap("jet", 1 << 24), ValueError);
    SegmentData bad;
    bad.red.rows = {{0.1, 0, 0}, {1, 1, 1}};
    // Green and blue are valid throughout, so the three throws below can be put down to the red
    // rows alone: positions that start at 0.1 and not at 0, positions that go back from 0.7 to
    // 0.5, and no rows.
    bad.green.rows = bad.blue.rows = {{0, 0, 0}, {1, 1, 1}};
    EXPECT_THROW(LinearSegmentedColormap("b", bad, 8), ValueError);
    bad.red.rows = {{0, 0, 0}, {0.7, 1, 1}, {0.5, 1, 1}, {1, 1, 1}};
    EXPECT_THROW(LinearSegmentedColormap("b", bad, 8), ValueError);
    bad.red.rows = {};
    EXPECT_THROW(LinearSegmentedColormap("b", bad, 8), ValueError);
    EXPECT_THROW(ListedColormap(std::vector<Rgba>{}), ValueError);
    // Pairs given to from_list follow the same rule as segment rows: the first position has to be
    // 0, and 0.2 is refused.
    EXPECT_THROW(LinearSegmentedColormap::from_list("x", Value(List{Value(List{0.2, Value("r")}), Value(List{1, Value("b")})})), ValueError);
    // With a single entry there is no range to spread over, and the map takes its end value, for
    // jet the dark red (0.5, 0, 0), whatever x is asked for.
    const Colormap one = get_cmap("jet", 1);
    expectRgba(one(0.3), 0.5, 0, 0, 1, "one entry takes the value at x = 1");
}

// ---------------------------------------------------------------------------
// Normalisations

TEST(Normalizations, ForwardAndInverseAgainstTheReference)
{
    // The samples after NaN-laden data go the other way, from the unit range back to data. The
    // last one, 1.5, lies outside the range on purpose, to show whether a norm goes on past its
    // upper limit.
    const std::vector<double> data{-3.0, -1.0, 0.0, 0.5, 1.0, 2.0, 5.0, 10.0, kNaN};
    const std::vector<double> unit{0.0, 0.25, 0.5, 1.0, 1.5};
    // forward runs parallel to data and inverse parallel to unit. The fields vmin and vmax are the
    // limits expected after the norm was applied, so they are filled in even where kwargs leaves
    // them out. A norm that isn't invertible has an empty inverse.
    struct Case {
        const char *cls;
        Record kwargs;
        std::vector<double> forward;
        double vmin, vmax;
        bool invertible;
        std::vector<double> inverse;
    };
    // Without limits a norm takes them from the finite data, here -3 and 10; LogNorm looks at
    // positive values only and starts at 0.5. Without clip, values beyond the limits run on: with
    // -1 and 5, a 10 gives 11 / 6 = 1.8333. CenteredNorm takes the largest distance from its
    // centre, 10, so -3 becomes 0.35. TwoSlopeNorm maps its centre to 0.5 and scales both sides
    // separately, so with a centre of 2 the value 5 gives 0.5 + 0.5 * 3 / 8 = 0.6875.
    const Case cases[] = {
    {"Normalize", Record{{"vmin", -1.0}, {"vmax", 5.0}}, {-0.3333333333333333, 0.0, 0.16666666666666666, 0.25, 0.3333333333333333, 0.5, 1.0, 1.8333333333333333, kNaN}, -1.0, 5.0, true, {-1.0, 0.5, 2.0, 5.0, 8.0}},
    {"Normalize", Record{{"vmin", -1.0}, {"vmax", 5.0}, {"clip", true}}, {0.0, 0.0, 0.16666666666666666, 0.25, 0.3333333333333333, 0.5, 1.0, 1.0, kNaN}, -1.0, 5.0, true, {-1.0, 0.5, 2.0, 5.0, 8.0}},
    {"Normalize", Record{}, {0.0, 0.15384615384615385, 0.23076923076923078, 0.2692307692307692, 0.3076923076923077, 0.38461538461538464, 0.6153846153846154, 1.0, kNaN}, -3.0, 10.0, true, {-3.0, 0.25, 3.5, 10.0, 16.5}},
    {"LogNorm", Record{{"vmin", 0.5}, {"vmax", 10.0}}, {kNaN, kNaN, kNaN, 0.0, 0.23137821315975918, 0.46275642631951835, 0.7686217868402407, 1.0, kNaN}, 0.5, 10.0, true, {0.5, 1.057371263440564, 2.23606797749979, 10.0, 44.721359549995796}},
    {"LogNorm", Record{}, {kNaN, kNaN, kNaN, 0.0, 0.23137821315975918, 0.46275642631951835, 0.7686217868402407, 1.0, kNaN}, 0.5, 10.0, true, {0.5, 1.057371263440564, 2.23606797749979, 10.0, 44.721359549995796}},
    {"LogNorm", Record{{"vmin", 0.5}, {"vmax", 10.0}, {"clip", true}}, {0.0, 0.0, 0.0, 0.0, 0.23137821315975918, 0.46275642631951835, 0.7686217868402407, 1.0, kNaN}, 0.5, 10.0, true, {0.5, 1.057371263440564, 2.23606797749979, 10.0, 44.721359549995796}},
    {"SymLogNorm", Record{{"linthresh", 1.0}, {"vmin", -3.0}, {"vmax", 10.0}}, {0.0, 0.12897457554119346, 0.4293281701821612, 0.5795049675026451, 0.7296817648231291, 0.8110556619863175, 0.9186261028368115, 1.0, kNaN}, -3.0, 10.0, true, {-2.9999999999999996, -0.5970568469357721, 0.23529543537615202, 10.00000000000001, 707.4108856668944}},
    {"SymLogNorm", Record{{"linthresh", 0.5}, {"linscale", 0.3}, {"base", 2}, {"vmin", -3.0}, {"vmax", 10.0}}, {0.0, 0.1955080658890014, 0.39287103522112926, 0.46688214872067724, 0.5902340045532571, 0.713585860385837, 0.8766481441674201, 1.0, kNaN}, -3.0, 10.0, true, {-3.0, -0.7362358220384424, 0.6022702062806903, 10.000000000000009, 166.03843085240504}},
    {"PowerNorm", Record{{"gamma", 0.5}, {"vmin", -1.0}, {"vmax", 5.0}}, {0.0, 0.0, 0.4082482904638631, 0.5, 0.5773502691896258, 0.7071067811865476, 1.0, 1.3540064007726602, kNaN}, -1.0, 5.0, true, {-1.0, -0.625, 0.5, 5.0, 12.5}},
    {"PowerNorm", Record{{"gamma", 2.0}}, {0.0, 0.023668639053254437, 0.05325443786982249, 0.07248520710059171, 0.09467455621301775, 0.14792899408284024, 0.378698224852071, 1.0, kNaN}, -3.0, 10.0, true, {-3.0, 3.5, 6.192388155425119, 10.0, 12.921683328090657}},
    {"CenteredNorm", Record{}, {0.35, 0.45, 0.5, 0.525, 0.55, 0.6, 0.75, 1.0, kNaN}, -10.0, 10.0, true, {-10.0, -5.0, 0.0, 10.0, 20.0}},
    {"CenteredNorm", Record{{"vcenter", 1.0}, {"halfrange", 2.0}}, {-0.5, 0.0, 0.25, 0.375, 0.5, 0.75, 1.5, 2.75, kNaN}, -1.0, 3.0, true, {-1.0, 0.0, 1.0, 3.0, 5.0}},
    {"TwoSlopeNorm", Record{{"vcenter", 0.0}, {"vmin", -3.0}, {"vmax", 10.0}}, {0.0, 0.3333333333333333, 0.5, 0.525, 0.55, 0.6, 0.75, 1.0, kNaN}, -3.0, 10.0, true, {-3.0, -1.5, 0.0, 10.0, kInf}},
    {"TwoSlopeNorm", Record{{"vcenter", 2.0}}, {0.0, 0.2, 0.30000000000000004, 0.35000000000000003, 0.4, 0.5, 0.6875, 1.0, kNaN}, -3.0, 10.0, true, {-3.0, -0.5, 2.0, 10.0, kInf}},
    {"BoundaryNorm", Record{{"boundaries", List{-1.0, 0.0, 1.0, 5.0}}, {"ncolors", 3}}, {-1.0, 0.0, 1.0, 1.0, 2.0, 2.0, 3.0, 3.0, kNaN}, -1.0, 5.0, false, {}},
    {"BoundaryNorm", Record{{"boundaries", List{-1.0, 0.0, 1.0, 5.0}}, {"ncolors", 256}}, {-1.0, 0.0, 127.0, 127.0, 255.0, 255.0, 256.0, 256.0, kNaN}, -1.0, 5.0, false, {}},
    {"BoundaryNorm", Record{{"boundaries", List{-1.0, 0.0, 1.0, 5.0}}, {"ncolors", 256}, {"extend", "both"}}, {-1.0, 63.0, 127.0, 127.0, 191.0, 191.0, 256.0, 256.0, kNaN}, -1.0, 5.0, false, {}},
    {"BoundaryNorm", Record{{"boundaries", List{-1.0, 0.0, 1.0, 5.0}}, {"ncolors", 10}, {"clip", true}}, {0.0, 0.0, 4.0, 4.0, 9.0, 9.0, 9.0, 9.0, kNaN}, -1.0, 5.0, false, {}},
    {"BoundaryNorm", Record{{"boundaries", List{0.0, 2.0}}, {"ncolors", 11}}, {-1.0, -1.0, 5.0, 5.0, 5.0, 11.0, 11.0, 11.0, kNaN}, 0.0, 2.0, false, {}},
    };
    for (const Case &t : cases) {
        const std::string what = std::string(t.cls) + " " + t.kwargs.repr().toStdString();
        auto norm = make_norm(QString::fromLatin1(t.cls), t.kwargs);
        EXPECT_EQ(norm->class_name(), QString::fromLatin1(t.cls));
        // This call also fixes limits that were left open, so it has to come before the checks of
        // vmin and vmax and before inverse. The clone at the end of the loop depends on it too: a
        // norm scaled afresh on the single value 1.0 would not reproduce forward[4].
        const auto fwd = (*norm)(data);
        ASSERT_EQ(fwd.size(), t.forward.size()) << what;
        for (size_t i = 0; i < fwd.size(); ++i) EXPECT_TRUE(close(t.forward[i], fwd[i])) << what << " at " << data[i];
        EXPECT_TRUE(close(t.vmin, norm->vmin().value_or(kNaN))) << what;
        EXPECT_TRUE(close(t.vmax, norm->vmax().value_or(kNaN))) << what;
        // BoundaryNorm returns entry numbers for from_indices. Its three regions are spread over
        // the colours: with 256 they start at 0, 255 / 2 = 127 and 255. Extending both ends makes
        // five regions, and the inner ones get 63, 127 and 191. A value on the last boundary
        // already counts as over, so 5.0 gives 256. As a whole region shares one number, there is
        // no way back and inverse throws.
        EXPECT_EQ(norm->returns_indices(), !t.invertible) << what;
        if (!t.invertible) {
            EXPECT_THROW(norm->inverse(unit), ValueError) << what;
            continue;
        }
        const auto back = norm->inverse(unit);
        for (size_t i = 0; i < back.size(); ++i) EXPECT_TRUE(close(t.inverse[i], back[i])) << what << " inverse at " << unit[i];
        // A scalar goes the same way as an element of an array, and a clone keeps the state.
        EXPECT_TRUE(close(t.forward[4], (*norm->clone())(1.0))) << what;
    }
}

TEST(Normalizations, LimitsAndErrors)
{
    // The checks on n build on each other: it starts without limits, so inverse has nothing to
    // work with. An array of only NaN and infinity yields NaN and leaves the limits open, and the
    // finite 3.0 then sets both of them.
    Normalize n;
    EXPECT_THROW(n.inverse(0.5), ValueError);
    EXPECT_TRUE(std::isnan(n(std::vector<double>{kNaN, kInf}).front()));
    EXPECT_FALSE(n.scaled());
    EXPECT_DOUBLE_EQ(n(3.0), 0.0);   // a single value: vmin == vmax
    EXPECT_TRUE(n.scaled());
    Normalize inverted(5.0, 1.0);
    // Limits in the wrong order are accepted when the norm is built and refused when it is used,
    // so the constructor stands outside the check.
    EXPECT_THROW(inverted(2.0), ValueError);
    EXPECT_THROW(LogNorm(-1.0, 10.0)(2.0), ValueError);
    LogNorm autoLog;
    // Zero and negative values have no logarithm and are passed over, so the lower limit is 2.0,
    // the smallest positive value, and not -5.0.
    autoLog.autoscale({-5.0, 0.0, 2.0, 200.0});
    EXPECT_DOUBLE_EQ(*autoLog.vmin(), 2.0);
    // Asking outright for limits from data without a finite value throws, whereas calling a norm
    // on such data just returns NaN.
    EXPECT_THROW(Normalize().autoscale({kNaN}), ValueError);

    // The sign of the half range doesn't matter: -2 gives the limits -2 and 2, not swapped ones,
    // and the inverse of 1 is the upper limit.
    CenteredNorm c(0.0, -2.0);
    EXPECT_DOUBLE_EQ(*c.vmin(), -2.0);
    EXPECT_DOUBLE_EQ(c.inverse(1.0), 2.0);
    c.set_vcenter(1.0);
    // Moving the centre widens the half range until the old limits are still covered. From -2 to 2
    // the farther limit lies 3 away from the new centre 1, so the upper limit becomes 1 + 3 = 4.
    EXPECT_DOUBLE_EQ(*c.halfrange(), 3.0);
    EXPECT_DOUBLE_EQ(*c.vmax(), 4.0);

    // The centre has to lie strictly between the limits: 5 is above the upper limit 4, and in the
    // next line the centre equals the lower limit, which would leave one side without any width.
    EXPECT_THROW(TwoSlopeNorm(5.0, std::nullopt, 4.0), ValueError);
    EXPECT_THROW(TwoSlopeNorm(0.0, 0.0), ValueError);
    // Two regions need at least two colours. The checks that follow cover a single boundary, which
    // encloses no region, boundaries out of order, clipping together with extended ends, which
    // exclude each other, and an unknown word for extend.
    EXPECT_THROW(BoundaryNorm({0, 1, 2}, 1), ValueError);
    EXPECT_THROW(BoundaryNorm({0}, 10), ValueError);
    EXPECT_THROW(BoundaryNorm({0, 2, 1}, 10), ValueError);
    EXPECT_THROW(BoundaryNorm({0, 1}, 10, true, "both"), ValueError);
    EXPECT_THROW(BoundaryNorm({0, 1}, 10, false, "sideways"), ValueError);
    EXPECT_THROW(SymLogNorm(0.0), ValueError);
    EXPECT_THROW(SymLogNorm(1.0, 1.0, std::nullopt, std::nullopt, false, 1.0), ValueError);

    EXPECT_EQ(norm_names().size(), 7);
    // The kind of error tells the caller what was wrong: KeyError for an unknown norm, and
    // TypeError for an unknown keyword, a missing required one such as gamma, or a value of the
    // wrong type. A number of colours of 2.5 is a wrong type as well and isn't rounded.
    EXPECT_THROW(make_norm("AsinhNorm"), KeyError);
    EXPECT_THROW(make_norm("Normalize", Record{{"vmn", 1.0}}), TypeError);
    EXPECT_THROW(make_norm("PowerNorm", Record{{"vmin", 1.0}}), TypeError);
    EXPECT_THROW(make_norm("Normalize", Record{{"vmin", "low"}}), TypeError);
    EXPECT_THROW(make_norm("BoundaryNorm", Record{{"boundaries", List{0.0, 1.0}}, {"ncolors", 2.5}}), TypeError);
    // Whole numbers are fine where a norm expects real ones. With limits that mirror each other,
    // zero has to land exactly in the middle.
    const auto sym = make_norm("SymLogNorm", Record{{"linthresh", 1}, {"vmin", -10}, {"vmax", 10}});
    EXPECT_DOUBLE_EQ((*sym)(0.0), 0.5);
}

// There are no stored results here. Each case runs a norm on huge or tiny values next to the same
// norm on values of ordinary size, and because scaling the data and the limits together must not
// change the fractions, the second serves as the reference for the first.
TEST(Normalizations, SpansBeyondTheLargestDoubleSpreadAsFiniteOnes)
{
    // Limits whose span overflows (or, for a power, whose span's power overflows) map
    // values as the same norm does on the values scaled down, and back.
    const std::vector<double> small{-1.7, -1.0, 0.0, 0.6, 1.7, kNaN};
    // The samples stop at 1.0, unlike in the test above. With limits of 1.7e308 on either side,
    // 1.5 would stand for 3.4e308, which no double can hold.
    const std::vector<double> unit{0.0, 0.25, 0.5, 0.9, 1.0};
    struct Case {
        const char *cls;
        Record kwargs;   // the limits in the small units
        double scale;
    };
    // At 1e308 the span itself overflows: 1.7e308 + 1.7e308 = 3.4e308, and the largest double is
    // about 1.8e308. At 1e200 the span fits, but its square for gamma 2 would be near 1e401. At
    // 1e-200 the square would vanish to 0 and leave a division by zero.
    const Case cases[] = {
        {"Normalize", Record{{"vmin", -1.7}, {"vmax", 1.7}}, 1e308},
        {"Normalize", Record{}, 1e308},
        {"Normalize", Record{{"vmin", -1.5}, {"vmax", 1.5}, {"clip", true}}, 1e308},
        {"CenteredNorm", Record{}, 1e308},
        {"PowerNorm", Record{{"gamma", 0.5}, {"vmin", -1.7}, {"vmax", 1.7}}, 1e308},
        {"PowerNorm", Record{{"gamma", 2.0}, {"vmin", -1.7}, {"vmax", 1.7}}, 1e200},
        {"PowerNorm", Record{{"gamma", 2.0}, {"vmin", -1.7}, {"vmax", 1.7}}, 1e-200},
        {"TwoSlopeNorm", Record{{"vcenter", -1.0}, {"vmin", -1.7}, {"vmax", 1.7}}, 1e308},
    };
    for (const Case &c : cases) {
        const std::string what = std::string(c.cls) + " " + c.kwargs.repr().toStdString() + " x " + QString::number(c.scale).toStdString();
        Record big = c.kwargs;
        // Only keys that are measured in data units are scaled, and only where the case has them.
        // Gamma is a bare exponent and stays as it is; a case without limits gets them from the
        // scaled data.
        for (const char *k : {"vmin", "vmax", "vcenter"})
            if (big.contains(k)) big[k] = big.at(k).asDouble() * c.scale;
        std::vector<double> data;
        for (double v : small) data.push_back(v * c.scale);
        auto norm = make_norm(QString::fromLatin1(c.cls), big);
        auto ref = make_norm(QString::fromLatin1(c.cls), c.kwargs);
        const auto got = (*norm)(data), want = (*ref)(small);
        for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(close(want[i], got[i], 1e-9)) << what << " at " << small[i];
        // The results are divided by the scale before they are compared, because close() needs
        // numbers of ordinary size: its tolerance is absolute below 1, and at a scale of 1e-200
        // anything would pass.
        const auto back = norm->inverse(unit), refBack = ref->inverse(unit);
        for (size_t i = 0; i < back.size(); ++i)
            EXPECT_TRUE(close(refBack[i], back[i] / c.scale, 1e-9)) << what << " inverse at " << unit[i];
    }
    // The halves of a span that overflows keep the limits exact.
    EXPECT_EQ(span_fraction(1.7e308, -1.7e308, 1.7e308), 1.0);
    EXPECT_EQ(span_fraction(-1.7e308, -1.7e308, 1.7e308), 0.0);
    // span_value is the counterpart of span_fraction: it takes a fraction and returns the value
    // between the limits. The comparison is exact on purpose, as the end of the range has to be
    // the limit itself and not a neighbour of it, and the middle of mirrored limits has to be 0.
    EXPECT_EQ(span_value(1.0, -1.7e308, 1.7e308), 1.7e308);
    EXPECT_EQ(span_value(0.5, -1.7e308, 1.7e308), 0.0);
}

TEST(Normalizations, BoundaryIndicesPickColours)
{
    BoundaryNorm norm({0.0, 1.0, 2.0, 3.0}, 3);
    // Three regions for three colours give the plain entry numbers 0, 1 and 2. The extremes are
    // black for bad, white for under and yellow for over, which none of the listed colours
    // resemble.
    const Colormap cmap = ListedColormap(Value(QStringList{"r", "g", "b"})).with_extremes(Value("k"), Value("w"), Value("y"));
    // The norm's result has to go through from_indices. Calling the map directly would read the
    // numbers as positions from 0 to 1, and the 1 of the middle region would then give the last
    // colour instead of the second.
    const auto colours = cmap.from_indices(norm({-1.0, 0.5, 1.5, 2.5, 3.0, kNaN}));
    EXPECT_EQ(to_hex(colours[0]), QStringLiteral("#ffffff"));
    EXPECT_EQ(to_hex(colours[1]), QStringLiteral("#ff0000"));
    EXPECT_EQ(to_hex(colours[2]), QStringLiteral("#008000"));
    EXPECT_EQ(to_hex(colours[3]), QStringLiteral("#0000ff"));
    // 3.0 lies on the last boundary and thus gets index 3, one past the last entry, which selects
    // the over colour. The yellow "y" is (0.75, 0.75, 0), and 0.75 * 255 = 191.25 rounds to 191,
    // which is bf.
    EXPECT_EQ(to_hex(colours[4]), QStringLiteral("#bfbf00"));
    EXPECT_EQ(to_hex(colours[5]), QStringLiteral("#000000"));
}
