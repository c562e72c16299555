// Text: extents of plain and math text and the window extents of aligned,
// rotated and multi-line texts, against matplotlib's Agg renderer at 100 dpi
// (tests/plot/plot_reference.py, section "text"). Glyph metrics differ a little
// between FreeType's hinted outlines and Qt's unhinted ones, hence the tolerances.
#include "plot/axes.h"
#include "plot/figure.h"
#include "plot/font.h"
#include "plot/mathtext.h"
#include "plot/patches.h"
#include "plot/rcparams.h"
#include "plot/render.h"
#include "plot/text.h"

#include "core/errors.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainterPath>

#include <algorithm>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::plot;

TEST(TextExtent, LinesMatchMatplotlib)
{
    struct Case {
        const char *s;
        double size;
        const char *weight;
        double w, h, d;
    };
    const Case cases[] = {
        {"Current (pA)", 10, "normal", 85.875, 14.0, 3.0},
        {"lp", 10, "normal", 12.75, 14.0, 3.0},
        {"Time (s)", 12, "normal", 67.875, 14.5, 2.5},
        {"1e6", 10, "normal", 26.25, 10.0, 0.0},
        {"Events", 14, "bold", 73.75, 14.0, 0.0},
        {"$\\tau$ (ms)", 10, "normal", 45.148, 16.0, 3.5},
        {"$x^2$", 10, "normal", 16.451, 18.6, 3.0},
        {"$\\Delta I/I_0$", 10, "normal", 29.872, 16.4, 4.4},
        {"$\\frac{a}{b}$", 10, "normal", 8.171, 22.44, 7.798},
        {"$\\sqrt{x}$", 10, "normal", 22.541, 16.115, 2.641},
        {"$10^{-3}$", 10, "normal", 33.334, 18.6, 3.0},
        {"$\\mathdefault{10^{2}}$", 10, "normal", 25.032, 18.6, 3.0},
    };
    const RcParams &rc = RcParams::defaults();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.s);
        FontProperties fp = FontProperties::from_rc(rc);
        fp.size = c.size;
        fp.weight = QString::fromLatin1(c.weight);
        const LineMetrics m = text_line_metrics(QString::fromUtf8(c.s), fp, rc, 100.0);
        const bool math = m.math;
        EXPECT_NEAR(m.w, c.w, std::max(math ? 2.0 : 1.0, 0.025 * c.w));
        EXPECT_NEAR(m.h, c.h, math ? 2.5 : 1.0);
        EXPECT_NEAR(m.d, c.d, math ? 1.5 : 1.0);
    }
}

namespace {

::testing::AssertionResult nearBox(const Bbox &b, std::initializer_list<double> e, double tol)
{
    const double v[4] = {b.x0, b.y0, b.x1, b.y1};
    int i = 0;
    for (double x : e) {
        if (std::abs(v[i] - x) > tol)
            return ::testing::AssertionFailure() << "edge " << i << ": got " << v[i] << ", expected " << x
                                                 << " (box " << b.x0 << ", " << b.y0 << ", " << b.x1 << ", " << b.y1 << ")";
        ++i;
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(TextExtent, AMeasureKeptForOneFontIsNeverGivenForAnother)
{
    // Texts are measured once for each font: fonts that measure differently (kerning,
    // hinting, a size past the digits of the font's key) keep measures of their own,
    // in whichever order they are asked, and each equals the font's own metrics.
    QFont base(QStringLiteral("DejaVu Sans"));
    base.setPointSizeF(13.0);
    QFont unkerned = base;
    unkerned.setKerning(false);
    QFont kerned = base;
    kerned.setKerning(true);
    QFont hinted = base;
    hinted.setHintingPreference(QFont::PreferFullHinting);
    QFont larger = base;
    larger.setPointSizeF(13.000000123);
    const QString text = QStringLiteral("AVATAR Wave To");
    for (int pass = 0; pass < 2; ++pass)
        for (const QFont &f : {unkerned, kerned, hinted, larger, base}) {
            SCOPED_TRACE(f.toString().toStdString());
            EXPECT_DOUBLE_EQ(measure_text(text, f).advance, QFontMetricsF(f, measuring_device()).horizontalAdvance(text));
        }
    EXPECT_NE(measure_text(text, unkerned).advance, measure_text(text, kerned).advance);
}

namespace {

// Texts of every kind the glyph boxes must measure as their whole outlines do:
// Latin with kerning and ligatures, CJK (a fallback font), combining marks, symbols,
// blanks, right-to-left and tabs (which keep the whole-outline route).
const char *const kInkTexts[] = {
    "Current (pA)", "AVATAR Wave To", "gjpqy ff fi fl", "12.34", ("\xe2\x88\x92" "3.5e-7"),
    "\xc2\xb5s \xce\x94I \xcf\x83", "\xe7\x94\xb5\xe6\xb5\x81 (nA)", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e",
    "e\xcc\x81 a\xcc\x88", "\xe2\x88\x9a\xe2\x88\x91\xe2\x88\xab", "  lead", "trail  ", " ", "",
    "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d 12", "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7", "tab\there",
    "\xf0\x9f\x98\x80 x", "x\xe2\x80\x8bz", "(a)[b]{c} %_"};

std::vector<QFont> inkFonts()
{
    std::vector<QFont> fonts;
    for (const char *family : {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"})
        for (double size : {7.0, 10.0, 13.89}) {
            QFont f(QString::fromLatin1(family));
            f.setPointSizeF(size);
            f.setHintingPreference(QFont::PreferNoHinting);
            f.setKerning(true);
            fonts.push_back(f);
            f.setWeight(QFont::Bold);
            f.setStyle(QFont::StyleItalic);
            fonts.push_back(f);
        }
    QFont caps = fonts.front();
    caps.setCapitalization(QFont::SmallCaps);
    QFont under = fonts.front();
    under.setUnderline(true);
    fonts.push_back(caps);
    fonts.push_back(under);
    return fonts;
}

::testing::AssertionResult sameBox(const QRectF &a, const QRectF &b)
{
    // The glyph boxes are moved into place where the outline is moved before its
    // box is taken: the two agree to the last bits of a double.
    const double d = std::max({std::abs(a.left() - b.left()), std::abs(a.top() - b.top()),
                               std::abs(a.right() - b.right()), std::abs(a.bottom() - b.bottom())});
    if (d <= 1e-9)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "ink (" << a.left() << ", " << a.top() << ", " << a.width() << ", "
                                         << a.height() << ") where the outline spans (" << b.left() << ", " << b.top()
                                         << ", " << b.width() << ", " << b.height() << ")";
}

// A figure of the texts above, rotated, in math and in a pie's labels, drawn at 100 dpi.
QImage inkFigure()
{
    Figure fig({{"figsize", List{6.4, 4.8}}, {"dpi", 100}});
    Axes *ax = fig.add_subplot(1, 2, 1);
    int i = 0;
    for (const char *t : kInkTexts) {
        const QString s = QString::fromUtf8(t);
        ax->text(0.05, 0.05 + 0.045 * i, s, {{"rotation", 17.0 * i}, {"fontsize", 6 + i % 7}});
        ++i;
    }
    ax->set_title("$\\Delta I/I_0$ \xe7\x94\xb5\xe6\xb5\x81");
    ax->set_xlabel("$\\tau$ (ms)");
    ax->set_ylabel("Rotated \xe6\x97\xa5\xe6\x9c\xac", {{"fontweight", "bold"}});
    Axes *pie = fig.add_subplot(1, 2, 2);
    List labels;
    for (int k = 0; k < 40; ++k)
        labels.push_back(QStringLiteral("wedge %1 \u7535").arg(k * 37));
    pie->pie(std::vector<double>(40, 1.0), {{"labels", labels}, {"autopct", "%1.1f%%"}});
    fig.tight_layout();
    return fig.render_image(100);
}

} // namespace

TEST(TextExtent, GlyphBoxesMeasureAsTheWholeOutline)
{
    // Ink boxes come from boxes kept per font and glyph: each equals the box of the
    // text's whole outline, drawn or measured on several threads at once.
    reset_text_measures(true);
    const std::vector<QFont> fonts = inkFonts();
    auto measureAll = [&fonts](int seed, std::vector<std::string> *faults) {
        for (size_t fi = 0; fi < fonts.size(); ++fi)
            for (const char *t : kInkTexts) {
                const QString s = QString::fromUtf8(t) + QString::number(seed);
                const QRectF outline = text_path(s, fonts[fi]).boundingRect();
                for (int pass = 0; pass < 2; ++pass) {
                    const ::testing::AssertionResult r = sameBox(ink_rect(s, fonts[fi]), outline);
                    if (!r)
                        faults->push_back(fonts[fi].toString().toStdString() + " \"" + s.toStdString() + "\": " +
                                          r.message());
                }
            }
    };
    std::vector<std::string> faults[4];
    std::vector<std::thread> threads;
    for (int k = 0; k < 4; ++k)
        threads.emplace_back(measureAll, k % 2, &faults[k]);
    for (std::thread &t : threads)
        t.join();
    for (const auto &f : faults)
        for (const std::string &m : f)
            ADD_FAILURE() << m;
}

TEST(TextExtent, FiguresDrawAsWithoutGlyphBoxes)
{
    // The same pixels as texts measured from their whole outlines, also with two
    // figures drawn at once on threads of their own.
    reset_text_measures(false);
    const QImage reference = inkFigure();
    ASSERT_FALSE(reference.isNull());
    reset_text_measures(true);
    EXPECT_TRUE(inkFigure() == reference);
    reset_text_measures(true);
    QImage a, b;
    std::thread ta([&a] { a = inkFigure(); });
    std::thread tb([&b] { b = inkFigure(); });
    ta.join();
    tb.join();
    EXPECT_TRUE(a == reference);
    EXPECT_TRUE(b == reference);
    reset_text_measures(true);
}

TEST(TextExtent, AlignedRotatedMultilineAndBoxedTexts)
{
    Figure fig;
    struct Case {
        Text *t;
        std::initializer_list<double> box;
    };
    Text *a = fig.text(0.5, 0.5, "Hello", {{"ha", "center"}, {"va", "center"}});
    Text *b = fig.text(0.1, 0.2, "two\nlines", {{"ha", "left"}, {"va", "bottom"}});
    Text *c = fig.text(0.5, 0.5, "Rotated", {{"rotation", 45}, {"ha", "center"}, {"va", "center"}});
    Text *d = fig.text(0.9, 0.9, "anchor", {{"rotation", 90}, {"rotation_mode", "anchor"}, {"ha", "right"}, {"va", "top"}});
    Text *e = fig.text(0.3, 0.3, "Mid", {{"ha", "right"}, {"va", "baseline"}, {"fontsize", 20}});
    EXPECT_TRUE(nearBox(a->get_window_extent(), {302.438, 233.0, 337.562, 247.0}, 1.5));
    EXPECT_TRUE(nearBox(b->get_window_extent(), {64.0, 96.0, 96.125, 126.2}, 1.5));
    EXPECT_TRUE(nearBox(c->get_window_extent(), {295.737, 215.737, 344.263, 264.263}, 1.5));
    EXPECT_TRUE(nearBox(d->get_window_extent(), {576.0, 384.0, 590.0, 432.0}, 1.5));
    EXPECT_TRUE(nearBox(e->get_window_extent(), {142.625, 138.0, 192.0, 166.0}, 2.0));

    Figure f2;
    Axes *ax = f2.add_subplot();
    ax->set_xlim(0.0, 10.0);
    ax->set_ylim(0.0, 10.0);
    Annotation *an = ax->annotate("peak", {5, 5}, Point{10, 20}, {{"textcoords", "offset points"}, {"arrowprops", Record{{"arrowstyle", "->"}}}});
    Text *boxed = ax->text(2, 2, "boxed", {{"bbox", Record{{"boxstyle", "round"}, {"fc", "w"}}}});
    Text *sq = ax->text(8, 8, "sq", {{"bbox", Record{}}});
    EXPECT_TRUE(nearBox(an->get_window_extent(), {331.022, 240.703, 376.014, 276.378}, 2.0));
    EXPECT_TRUE(nearBox(boxed->get_window_extent(), {179.2, 123.72, 221.45, 137.72}, 1.5));
    EXPECT_TRUE(boxed->contains({200, 139}));   // on the box, above the ink
    ASSERT_TRUE(boxed->get_bbox_patch());
    // The box is drawn around the text with its pad (0.3 of the font size).
    boxed->draw_bbox_for_test(100.0);
    EXPECT_TRUE(nearBox(boxed->get_bbox_patch()->get_window_extent(), {175.033, 119.553, 225.617, 141.887}, 1.5));
    sq->draw_bbox_for_test(100.0);
    EXPECT_TRUE(nearBox(sq->get_bbox_patch()->get_window_extent(), {471.244, 339.924, 498.356, 365.036}, 1.5));
    EXPECT_EQ(sq->get_bbox_patch()->get_facecolor(), to_rgba("C0"));
}

TEST(TextProperties, FontsAlignmentAndMathErrors)
{
    Figure fig;
    Text *t = fig.text(0, 0, "x", {{"fontsize", "large"}, {"fontweight", "bold"}, {"family", "serif"}, {"color", "red"}});
    EXPECT_DOUBLE_EQ(t->get_fontsize(), 12.0);
    EXPECT_EQ(t->get_fontweight(), Value("bold"));
    EXPECT_EQ(t->get_fontname(), "DejaVu Serif");
    EXPECT_EQ(t->get_color(), to_rgba("red"));
    t->set_fontname("Times New Roman");
    EXPECT_EQ(t->get_fontname(), "Times New Roman");   // through its metric twin
    t->set_fontname("No Such Font 123");
    EXPECT_EQ(t->get_fontname(), "DejaVu Sans");
    EXPECT_THROW(t->set_ha("middle"), ValueError);
    EXPECT_THROW(t->set_fontsize("huge"), ValueError);
    EXPECT_THROW(t->set(Record{{"colour", "red"}}), AttributeError);
    t->set_rotation("vertical");
    EXPECT_DOUBLE_EQ(t->get_rotation(), 90.0);
    t->set_rotation(-90.0);
    EXPECT_DOUBLE_EQ(t->get_rotation(), 270.0);

    EXPECT_TRUE(is_math_text("$x$"));
    EXPECT_FALSE(is_math_text("cost \\$5"));
    EXPECT_FALSE(is_math_text("$x"));
    const RcParams &rc = RcParams::defaults();
    const FontProperties fp = FontProperties::from_rc(rc);
    EXPECT_THROW(layout_math("$\\foo$", fp, rc, 100), ValueError);
    EXPECT_THROW(layout_math("$x^{2$", fp, rc, 100), ValueError);
    EXPECT_THROW(layout_math("$x^2^3$", fp, rc, 100), ValueError);
    EXPECT_NO_THROW(layout_math("$\\alpha_{i}^{2} + \\sqrt[3]{\\frac{1}{2}} \\leq \\left(\\mu\\right) \\mathrm{nA}$", fp, rc, 100));
    EXPECT_EQ(math_to_plain("$\\Delta I/I_0$"), QString::fromUtf16(u"\u0394I/I0"));
    // A bad math text on a label fails when it is laid out, not before.
    Text *bad = fig.text(0.5, 0.5, "$\\nosuch$");
    EXPECT_THROW(bad->get_window_extent(), ValueError);
}

// A font size below one point (a record's 0, a negative size) is drawn at one point,
// as matplotlib draws it: the text stays on the figure, measured at that size.
TEST(TextProperties, SizesBelowOnePointAreTakenAsOnePoint)
{
    const std::pair<Value, double> cases[] = {{0, 1.0}, {-5, 1.0}, {0.5, 1.0}, {Value("0.5"), 1.0}, {Value("-3"), 1.0},
                                              {1, 1.0}, {2.5, 2.5}, {Value("12"), 12.0}};
    for (const auto &[given, taken] : cases) {
        SCOPED_TRACE(given.repr().toStdString());
        Figure fig;
        Text *t = fig.text(0.5, 0.5, "Hello", {{"fontsize", given}});
        EXPECT_DOUBLE_EQ(t->get_fontsize(), taken);
        const Bbox b = t->get_window_extent();
        EXPECT_GT(b.x1 - b.x0, 0.0);
        EXPECT_GT(b.y1 - b.y0, 0.0);
    }
}

// The arrow boxes as matplotlib 3.6 shapes them around a 10 x 4 box with a pad of 1:
// the single arrows pad the width, the double arrow does not (its right end stood two
// pads further out).
TEST(TextBoxStyles, ArrowBoxesAreShapedAsMatplotlibs)
{
    const struct {
        const char *style;
        std::vector<Point> want;
    } cases[] = {
        {"darrow,pad=1",
         {{1.2142857142857144, -1.0}, {9.0, -1.0}, {9.0, -2.5}, {13.5, 2.0}, {9.0, 6.5}, {9.0, 5.0},
          {1.2142857142857144, 5.0}, {1.2142857142857144, 6.5}, {-3.2857142857142856, 2.0}, {1.2142857142857144, -2.5},
          {1.2142857142857144, -1.0}}},
        {"larrow,pad=1",
         {{1.2142857142857144, -1.0}, {11.0, -1.0}, {11.0, 5.0}, {1.2142857142857144, 5.0}, {1.2142857142857144, 6.5},
          {-3.2857142857142856, 2.0}, {1.2142857142857144, -2.5}, {1.2142857142857144, -1.0}}},
        {"rarrow,pad=1",
         {{8.785714285714285, -1.0}, {-1.0, -1.0}, {-1.0, 5.0}, {8.785714285714285, 5.0}, {8.785714285714285, 6.5},
          {13.285714285714285, 2.0}, {8.785714285714285, -2.5}, {8.785714285714285, -1.0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.style);
        FancyBboxPatch box({0, 0}, 10, 4, QString::fromLatin1(c.style), 1.0);
        const Path path = box.get_path();
        const std::vector<Point> &got = path.vertices();
        ASSERT_GE(got.size(), c.want.size());
        for (size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_NEAR(got[i].x, c.want[i].x, 1e-12) << i;
            EXPECT_NEAR(got[i].y, c.want[i].y, 1e-12) << i;
        }
    }
    // matplotlib 3.6 has no ellipse box.
    EXPECT_THROW(BoxStyle::parse(QStringLiteral("ellipse")), ValueError);
}

namespace {
// The connection `spec` laid from (100, 100) to (200, 300) has these corners, each
// within `tolerance`.
void expectConnectionCorners(const char *spec, const std::vector<Point> &corners, double tolerance)
{
    SCOPED_TRACE(spec);
    const Path p = ConnectionStyle::parse(QString::fromLatin1(spec)).connect({100, 100}, {200, 300});
    ASSERT_EQ(p.vertices().size(), corners.size());
    for (std::size_t i = 0; i < corners.size(); ++i) {
        EXPECT_NEAR(p.vertices()[i].x, corners[i].x, tolerance) << i;
        EXPECT_NEAR(p.vertices()[i].y, corners[i].y, tolerance) << i;
    }
}
} // namespace

// The "bar" connection as matplotlib's ConnectionStyle.Bar lays it between two display
// points: off to the right of the way from the first point to the second by the fraction
// of their distance plus the longer arm (a negative fraction to its left), along the
// given angle where there is one. Corners from matplotlib 3.6.
TEST(ConnectionStyles, ABarStandsWhereMatplotlibPutsIt)
{
    const struct {
        const char *spec;
        std::vector<Point> corners;
    } cases[] = {
        {"bar,fraction=0.3", {{100, 100}, {160, 70}, {260, 270}, {200, 300}}},
        {"bar,fraction=-0.3", {{100, 100}, {40, 130}, {140, 330}, {200, 300}}},
        {"bar,angle=180,fraction=-0.2", {{100, 100}, {100, -55.27864045}, {200, -55.27864045}, {200, 300}}},
        {"bar,armA=10,armB=20,fraction=0.1", {{100, 100}, {137.88854382, 81.05572809}, {237.88854382, 281.05572809}, {200, 300}}},
    };
    for (const auto &c : cases) expectConnectionCorners(c.spec, c.corners, 1e-6);
}

// An "angle" connection turns at the meeting of its two directions, the corner rounded
// by rad as matplotlib's ConnectionStyle.Angle rounds it. Corners from matplotlib 3.6.
TEST(ConnectionStyles, AnAngleRoundsItsCornerByRad)
{
    const struct {
        const char *spec;
        std::vector<Point> corners;
    } cases[] = {
        {"angle,angleA=-90,angleB=180,rad=0", {{100, 100}, {100, 300}, {200, 300}}},
        {"angle,angleA=-90,angleB=180,rad=5", {{100, 100}, {100, 295}, {100, 300}, {105, 300}, {200, 300}}},
        {"angle,angleA=-90,angleB=10,rad=5", {{100, 100}, {100, 277.37}, {100, 282.37}, {104.92, 283.24}, {200, 300}}},
    };
    for (const auto &c : cases) expectConnectionCorners(c.spec, c.corners, 0.006);
}

// An "arc" connection runs out along its arms and between their ends, each turn rounded
// by rad as matplotlib's ConnectionStyle.Arc rounds it. Corners from matplotlib 3.6.
TEST(ConnectionStyles, AnArcRoundsItsTurnsByRad)
{
    const struct {
        const char *spec;
        std::vector<Point> corners;
    } cases[] = {
        {"arc,angleA=-90,angleB=0,armA=30,armB=30,rad=0",
         {{100, 100}, {100, 70}, {100, 70}, {100, 70}, {230, 300}, {230, 300}, {230, 300}, {200, 300}}},
        {"arc,angleA=-90,angleB=0,armA=30,armB=30,rad=5",
         {{100, 100}, {100, 75}, {100, 70}, {102.46, 74.35}, {227.54, 295.65}, {230, 300}, {225, 300}, {200, 300}}},
        {"arc,angleA=-90,angleB=0,armA=0,armB=40,rad=0", {{100, 100}, {240, 300}, {240, 300}, {240, 300}, {200, 300}}},
    };
    for (const auto &c : cases) expectConnectionCorners(c.spec, c.corners, 0.006);
}
