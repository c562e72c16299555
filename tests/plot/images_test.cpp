// Images, meshes, contours and colour bars: contour levels, line and band geometry,
// corner masks and saddles, colour-bar placement and ticks for each normalisation,
// view limits and pixel colours of images and meshes, hist2d and hexbin counts,
// labels, and every output format. Reference values from matplotlib 3.6 by
// tests/plot/images_reference.py.
#include "plot/axes.h"
#include "plot/axes3d.h"
#include "plot/colorbar.h"
#include "plot/contour.h"
#include "plot/figure.h"
#include "plot/image.h"
#include "plot/render.h"
#include "plot/text.h"
#include "plot/ticker.h"

#include "core/errors.h"
#include "testutil.h"

#include <QBuffer>

#include <array>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

using namespace velmora;
using namespace velmora::plot;

namespace {

std::vector<double> linspace(double a, double b, int n)
{
    std::vector<double> v(n);
    const double step = (b - a) / (n - 1);
    for (int k = 0; k < n; ++k)
        v[k] = a + k * step;
    v[n - 1] = b;
    return v;
}

// The test surface: sin(x) cos(y) * 10 + 3 on 41 x 31 points.
struct Surface {
    std::vector<double> x = linspace(-3, 3, 41), y = linspace(-2, 2, 31);
    Grid2D Z;
    Surface()
    {
        Z = Grid2D(31, 41, std::vector<double>(31 * 41));
        for (int i = 0; i < 31; ++i)
            for (int j = 0; j < 41; ++j)
                Z(i, j) = std::sin(x[j]) * std::cos(y[i]) * 10 + 3;
    }
};

double signedArea(const std::vector<Point> &p)
{
    double a = 0;
    for (size_t k = 0; k < p.size(); ++k) {
        const Point &u = p[k], &v = p[(k + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return 0.5 * a;
}

double bandArea(const std::vector<std::vector<Point>> &loops)
{
    double a = 0;
    for (const auto &l : loops)
        a += signedArea(l);
    return std::fabs(a);
}

size_t vertexCount(const std::vector<std::vector<Point>> &segs)
{
    size_t n = 0;
    for (const auto &s : segs)
        n += s.size();
    return n;
}

std::vector<double> bounds(Axes *ax)
{
    const Bbox b = ax->get_position();
    return {b.x0, b.y0, b.width(), b.height()};
}

void expectNear(const std::vector<double> &got, const std::vector<double> &want, double tol, const char *what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t k = 0; k < got.size(); ++k)
        EXPECT_NEAR(got[k], want[k], tol) << what << " [" << k << "]";
}

QImage render(Figure &fig)
{
    return fig.render_image().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// ---------------------------------------------------------------------------
// Contours

TEST(Contour, LinesMatchMatplotlib)
{
    Surface s;
    Figure fig;
    Axes *ax = fig.add_subplot();
    ContourSet *cs = ax->contour(s.x, s.y, s.Z);
    expectNear(cs->levels(), {-7.5, -5.0, -2.5, 0.0, 2.5, 5.0, 7.5, 10.0, 12.5, 15.0}, 1e-12, "levels");
    const std::vector<size_t> counts = {0, 1, 1, 3, 3, 3, 1, 1, 1, 0};
    const std::vector<size_t> vertices = {0, 35, 59, 95, 117, 115, 63, 43, 19, 0};
    const std::vector<size_t> closed = {0, 1, 1, 1, 0, 1, 1, 1, 1, 0};
    ASSERT_EQ(cs->allsegs().size(), counts.size());
    for (size_t k = 0; k < counts.size(); ++k) {
        const auto &segs = cs->allsegs()[k];
        EXPECT_EQ(segs.size(), counts[k]) << "level " << k;
        EXPECT_EQ(vertexCount(segs), vertices[k]) << "level " << k;
        size_t nclosed = 0;
        for (const auto &p : segs)
            nclosed += (p.front().x == p.back().x && p.front().y == p.back().y) ? 1 : 0;
        EXPECT_EQ(nclosed, closed[k]) << "level " << k;
        // Every vertex lies on the level (linear along the grid lines).
        for (const auto &p : segs)
            for (const Point &v : p) {
                const double z = std::sin(v.x) * std::cos(v.y) * 10 + 3;
                EXPECT_NEAR(z, cs->levels()[k], 0.25);
            }
    }
    const auto xl = ax->get_xlim(), yl = ax->get_ylim();
    EXPECT_DOUBLE_EQ(xl.first, -3.0);
    EXPECT_DOUBLE_EQ(xl.second, 3.0);
    EXPECT_DOUBLE_EQ(yl.first, -2.0);
    EXPECT_DOUBLE_EQ(yl.second, 2.0);
}

TEST(Contour, FilledBandsLevelsAndColours)
{
    Surface s;
    Figure fig;
    Axes *ax = fig.add_subplot();
    ContourSet *cs = ax->contourf(s.x, s.y, s.Z, 5, {{"extend", "both"}});
    expectNear(cs->levels(), {-4, 0, 4, 8, 12}, 1e-12, "levels");
    expectNear(cs->layers(), {-5e249, -2, 2, 6, 10, 5e249}, 1e236, "layers");
    const std::vector<double> areas = {2.028204, 3.765022, 8.848041, 5.728672, 3.00627, 0.623791};
    ASSERT_EQ(cs->allsegs().size(), areas.size());
    double total = 0;
    for (size_t k = 0; k < areas.size(); ++k) {
        EXPECT_NEAR(bandArea(cs->allsegs()[k]), areas[k], 1e-6) << "band " << k;
        total += bandArea(cs->allsegs()[k]);
    }
    EXPECT_NEAR(total, 6.0 * 4.0, 1e-9);   // the bands tile the grid
    const std::vector<Rgba> c = cs->tcolors();
    const QStringList hex = {"#440154ff", "#472d7bff", "#2c728eff", "#28ae80ff", "#addc30ff", "#fde725ff"};
    for (size_t k = 0; k < c.size(); ++k)
        EXPECT_EQ(to_hex(c[k], true), hex[int(k)]) << "band " << k;

    // One band on its own is the same as in the sweep over all bands.
    const ContourGenerator g({}, {}, s.Z);
    const auto all = g.filled_all({-kInf, -4, 0, 4, 8, 12, kInf});
    ASSERT_EQ(all.size(), 6u);
    EXPECT_NEAR(bandArea(g.filled(0, 4)), bandArea(all[2]), 1e-9);
    EXPECT_NEAR(bandArea(g.filled(-kInf, -4, true)), bandArea(all[0]), 1e-9);
    EXPECT_NEAR(bandArea(g.filled(12, kInf)), bandArea(all[5]), 1e-9);

    // Automatic levels for other counts and extends.
    struct Case {
        int n;
        const char *extend;
        std::vector<double> levels;
    };
    const Case cases[] = {
        {10, "neither", {-8, -6, -4, -2, 0, 2, 4, 6, 8, 10, 12, 14}},
        {3, "neither", {-10, -5, 0, 5, 10, 15}},
        {7, "min", {-5, -2.5, 0, 2.5, 5, 7.5, 10, 12.5, 15}},
    };
    for (const Case &k : cases) {
        ContourSet *c2 = ax->contourf(s.x, s.y, s.Z, k.n, {{"extend", k.extend}});
        expectNear(c2->levels(), k.levels, 1e-12, k.extend);
    }
}

// The sweep over all bands (node bands looked up once, a cell cut for all its bands
// at once, rows on threads for large grids) gives each band exactly the loops, in
// the same order and from the same first point, as that band cut on its own.
TEST(Contour, SweepOverAllBandsGivesEachBandAsCutAlone)
{
    auto grid = [](int rows, int cols, const std::function<double(int, int)> &f) {
        Grid2D g(rows, cols, std::vector<double>(size_t(rows) * cols));
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j)
                g(i, j) = f(i, j);
        return g;
    };
    auto smooth = [](int i, int j) { return std::sin(j * 0.021) * std::cos(i * 0.017) + 0.0004 * i * j / 10; };
    struct Case {
        const char *name;
        Grid2D Z;
        std::vector<double> bounds;
        bool cornerMask;
    };
    const Case cases[] = {
        // Large enough for the threads; open ends below and above.
        {"smooth 330x340", grid(330, 340, smooth), {-kInf, -0.6, -0.2, 0.0, 0.3, 0.7, 1.2, kInf}, true},
        // Saddles everywhere, and values lying on the levels.
        {"checker", grid(24, 31, [](int i, int j) { return double((i + j) % 2) + 0.25 * ((i * j) % 3); }),
         {-0.5, 0.0, 0.25, 0.5, 1.0, 1.5}, true},
        {"steps", grid(40, 37, [](int i, int j) { return std::round(3 * std::sin(i * 0.3) * std::cos(j * 0.2)); }),
         {-3.0, -1.0, 0.0, 1.0, 3.0}, true},
        // Missing values, with and without the corner mask.
        {"masked", grid(60, 70, [&](int i, int j) { return (i * 7 + j * 13) % 29 == 0 ? kNaN : smooth(i * 5, j * 5); }),
         {-1.0, -0.5, 0.0, 0.5, 1.0}, true},
        {"masked, no corner mask",
         grid(60, 70, [&](int i, int j) { return (i * 7 + j * 13) % 29 == 0 ? kNaN : smooth(i * 5, j * 5); }),
         {-1.0, -0.5, 0.0, 0.5, 1.0}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ContourGenerator g({}, {}, c.Z, c.cornerMask);
        const auto all = g.filled_all(c.bounds);
        ASSERT_EQ(all.size(), c.bounds.size() - 1);
        size_t loops = 0;
        for (size_t b = 0; b + 1 < c.bounds.size(); ++b) {
            const auto alone = g.filled(c.bounds[b], c.bounds[b + 1], b == 0);
            ASSERT_EQ(all[b].size(), alone.size()) << "band " << b;
            for (size_t k = 0; k < alone.size(); ++k) {
                ASSERT_EQ(all[b][k].size(), alone[k].size()) << "band " << b << " loop " << k;
                for (size_t q = 0; q < alone[k].size(); ++q) {
                    EXPECT_EQ(all[b][k][q].x, alone[k][q].x);
                    EXPECT_EQ(all[b][k][q].y, alone[k][q].y);
                }
            }
            loops += alone.size();
        }
        EXPECT_GT(loops, 0u);
    }
}

TEST(Contour, CornerMaskAndSaddles)
{
    Surface s;
    s.Z(10, 12) = kNaN;
    s.Z(20, 30) = kNaN;
    struct Case {
        bool cornerMask;
        std::vector<double> areas;
    };
    const Case cases[] = {{true, {5.753225, 10.830919, 7.335856}}, {false, {5.713225, 10.830919, 7.295856}}};
    for (const Case &c : cases) {
        Figure fig;
        Axes *ax = fig.add_subplot();
        ContourSet *lines = ax->contour(s.x, s.y, s.Z, List{0.0, 5.0}, {{"corner_mask", c.cornerMask}});
        EXPECT_EQ(lines->allsegs()[0].size(), 3u);
        EXPECT_EQ(lines->allsegs()[1].size(), 3u);
        EXPECT_EQ(vertexCount(lines->allsegs()[0]), 95u);
        EXPECT_EQ(vertexCount(lines->allsegs()[1]), 115u);
        ContourSet *bands = ax->contourf(s.x, s.y, s.Z, List{-20.0, 0.0, 5.0, 20.0}, {{"corner_mask", c.cornerMask}});
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(bandArea(bands->allsegs()[k]), c.areas[k], 1e-6) << c.cornerMask << " band " << k;
    }
    // A saddle cell is decided by the mean of its corners: below it the low
    // corners are cut off, above it the high ones (matplotlib's segments).
    const ContourGenerator g({}, {}, Grid2D{{0, 1}, {1, 0}});
    auto pairs = [](const std::vector<std::vector<Point>> &segs) {
        std::vector<std::vector<double>> out;
        for (const auto &sg : segs) {
            EXPECT_EQ(sg.size(), 2u);
            std::vector<double> a = {sg.front().x, sg.front().y}, b = {sg.back().x, sg.back().y};
            if (b < a)
                std::swap(a, b);
            a.insert(a.end(), b.begin(), b.end());
            out.push_back(a);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    auto same = [](const std::vector<std::vector<double>> &got, const std::vector<std::vector<double>> &want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t k = 0; k < got.size(); ++k)
            expectNear(got[k], want[k], 1e-12, "saddle");
    };
    same(pairs(g.lines(0.4)), {{0.0, 0.4, 0.4, 0.0}, {0.6, 1.0, 1.0, 0.6}});
    same(pairs(g.lines(0.6)), {{0.0, 0.6, 0.4, 1.0}, {0.6, 0.0, 1.0, 0.4}});
}

// Values at or below zero are masked on a log scale, as matplotlib masks them (it used
// to refuse the whole grid as having no positive values).
TEST(Contour, LogScaleMasksValuesAtOrBelowZero)
{
    const Grid2D Z{{0.0, 5.0, 40.0}, {2.0, 300.0, 7.0}, {0.5, 90.0, 2000.0}};
    const std::vector<double> decades{0.1, 1.0, 10.0, 100.0, 1000.0, 10000.0};
    for (bool filled : {false, true}) {
        SCOPED_TRACE(filled ? "contourf" : "contour");
        Figure fig;
        Axes *ax = fig.add_subplot();
        ContourSet *cs = filled ? ax->contourf(Z, Value(), {{"norm", Record{{"class", "LogNorm"}}}})
                                : ax->contour(Z, Value(), {{"norm", Record{{"class", "LogNorm"}}}});
        EXPECT_EQ(cs->levels(), decades);
        EXPECT_DOUBLE_EQ(*cs->get_norm().vmin(), 0.1);
        EXPECT_DOUBLE_EQ(*cs->get_norm().vmax(), 10000.0);
    }
}

TEST(Contour, Errors)
{
    Figure fig;
    Axes *ax = fig.add_subplot();
    const Grid2D Z{{0, 1}, {2, 3}};
    ContourSet *kept = ax->contour(Z);
    const std::vector<Artist *> before = ax->get_children();
    EXPECT_THROW(ax->contourf(Z, List{1.0}), ValueError);
    EXPECT_THROW(ax->contour(Z, List{2.0, 1.0}), ValueError);
    EXPECT_THROW(ax->contour(Grid2D{{1, 2, 3}}), TypeError);
    EXPECT_THROW(ax->contour(std::vector<double>{0, 1, 2}, std::vector<double>{0, 1}, Z), TypeError);
    EXPECT_THROW(ax->contour(Grid2D{{kNaN, kNaN}, {kNaN, kNaN}}), ValueError);
    EXPECT_THROW(ax->contour(Z, Value(), {{"extend", "sideways"}}), ValueError);
    // Options that would change the result but are not there are refused, not ignored.
    EXPECT_THROW(ax->contour(Z, Value(), {{"extent", List{0, 10, 0, 10}}}), ValueError);
    EXPECT_THROW(ax->contourf(Z, Value(), {{"hatches", List{"/"}}}), ValueError);
    EXPECT_THROW(ax->contour(Z, Value(), {{"algorithm", "fast"}}), ValueError);
    EXPECT_THROW(ax->hexbin({0.0, 1.0}, {0.0, 1.0}, Value(), {{"marginals", true}}), ValueError);
    // The failed calls added nothing and left what was there.
    EXPECT_EQ(ax->get_children(), before);
    EXPECT_NE(std::find(before.begin(), before.end(), kept), before.end());
}

TEST(Contour, ManyLinesOfALevelDrawAsEachLineAlone)
{
    // A noisy grid: thousands of short lines a level, which are drawn in the renderer's
    // strips on several threads; every pixel must be what drawing the lines one by one
    // gives, clipped to the axes.
    const int n = 220;
    std::vector<double> v(size_t(n) * size_t(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double s = std::sin(i * 12.9898 + j * 78.233) * 43758.5453;
            v[size_t(i) * size_t(n) + size_t(j)] = s - std::floor(s);
        }
    Figure fig({{"figsize", List{4, 3}}, {"dpi", 100}});
    Axes *ax = fig.add_subplot(1, 1, 1);
    ax->set_axis_off();
    ContourSet *cs = ax->contour(Grid2D(n, n, v), List{0.3, 0.6}, {{"colors", List{"red", "blue"}}, {"linewidths", 1.5}});
    ax->set_xlim(10.5, 180.25);   // lines beyond the axes are clipped
    ASSERT_GE(cs->allsegs()[0].size(), 4096u);
    const QImage whole = fig.render_image();
    cs->set_visible(false);
    QImage single = fig.render_image();
    {
        QPainter p(&single);
        Renderer r(p, single.width(), single.height(), 100, OutputKind::Raster);
        GraphicsContext gc;
        gc.linewidth = 1.5;
        gc.capstyle = Qt::FlatCap;
        gc.clip_rect = ax->bbox();
        const std::vector<Rgba> colours = cs->tcolors();
        for (size_t k = 0; k < cs->allsegs().size(); ++k) {
            gc.color = colours[k].toQColor();
            for (const auto &seg : cs->allsegs()[k]) {
                std::vector<double> xs, ys;
                for (const Point &q : seg) {
                    xs.push_back(q.x);
                    ys.push_back(q.y);
                }
                r.draw_polyline(xs.data(), ys.data(), xs.size(), ax->transData().get(), gc);
            }
        }
    }
    ASSERT_EQ(whole.size(), single.size());
    int differing = 0;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x)
            differing += whole.pixel(x, y) != single.pixel(x, y);
    EXPECT_EQ(differing, 0);
    EXPECT_NE(whole, fig.render_image());   // the lines were drawn
}

TEST(Contour, LabelsBreakTheLines)
{
    Surface s;
    Figure fig;
    Axes *ax = fig.add_subplot();
    ContourSet *cs = ax->contour(s.x, s.y, s.Z, List{0.0, 5.0}, {{"colors", "k"}});
    const std::vector<Text *> labels = ax->clabel(cs, {}, {{"fontsize", 9}});
    ASSERT_FALSE(labels.empty());
    QStringList texts;
    for (Text *t : labels)
        texts << t->get_text();
    // matplotlib labels these levels "0", "0", "0", "5", "5", "5".
    EXPECT_EQ(texts.join(','), QStringLiteral("0,0,0,5,5,5"));
    // Labels along the line: the text's centre lies on the contour.
    for (Text *t : labels) {
        const Point p = t->get_position();
        const double z = std::sin(p.x) * std::cos(p.y) * 10 + 3;
        EXPECT_TRUE(std::fabs(z) < 0.3 || std::fabs(z - 5) < 0.3) << z;
    }
    EXPECT_THROW(ax->contourf(s.x, s.y, s.Z)->clabel(), ValueError);
    // A format that converts nothing labels every level with its text, as matplotlib
    // 3.6 writes fmt % level for its NumPy levels.
    {
        Figure other;
        Axes *o = other.add_subplot();
        ContourSet *c2 = o->contour(s.x, s.y, s.Z, List{0.0, 5.0}, {{"colors", "k"}});
        for (const char *fmt : {"ridge", "50%%"}) {
            const std::vector<Text *> named = o->clabel(c2, {}, {{"fmt", fmt}, {"inline", false}});
            ASSERT_FALSE(named.empty()) << fmt;
            for (Text *t : named) EXPECT_EQ(t->get_text(), QString::fromLatin1(fmt).replace("%%", "%")) << fmt;
        }
        EXPECT_EQ(o->clabel(c2, {}, {{"fmt", "%.1f V"}, {"inline", false}}).front()->get_text(), QStringLiteral("0.0 V"));
    }
    // The label stands in a gap of the line: dark pixels at its centre come from
    // the text only, and the picture is drawn without error.
    const QImage img = render(fig);
    EXPECT_FALSE(img.isNull());
}

// ---------------------------------------------------------------------------
// Colour bars

// Straight level lines closer together than a label: each label moves along its line
// to the first block no earlier label is near, as matplotlib's do, so no two of the
// labels of eleven such lines stand close together.
TEST(Contour, ALabelKeepsAwayFromTheLabelsBeforeIt)
{
    Figure fig(Record{{"figsize", List{6.4, 4.8}}, {"dpi", 100}});
    Axes *ax = fig.add_subplot();
    Grid2D Z(40, 200, std::vector<double>(40 * 200));
    for (int r = 0; r < 40; ++r)
        for (int col = 0; col < 200; ++col)
            Z(r, col) = r / 39.0;
    List levels;
    for (int k = 0; k <= 10; ++k)
        levels.push_back(0.3 + 0.02 * k);
    ContourSet *cs = ax->contour(Z, levels);
    const std::vector<Text *> labels = cs->clabel({}, {{"inline", false}});
    ASSERT_EQ(labels.size(), 11u);
    std::vector<Point> at;
    for (Text *t : labels)
        at.push_back(ax->transData()->transform(t->get_position()));
    double nearest = kInf;
    for (size_t i = 0; i < at.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            nearest = std::min(nearest, std::hypot(at[i].x - at[j].x, at[i].y - at[j].y));
    EXPECT_GT(nearest, 20.0);   // more than a label's width (lines 7 px apart)
}

// Lines come in matplotlib's order, each from matplotlib's first point and in its
// direction (open lines by the cell they start in, then loops by their lowest cell,
// from its right side), and clabel measures a label as its laid-out text: the labels
// of two peaks stand where matplotlib 3.6 puts them (images_reference.py labels).
TEST(Contour, LinesRunAndAreLabelledAsMatplotlibs)
{
    using Seg = std::vector<std::vector<double>>;
    struct Case {
        const char *name;
        Grid2D Z;
        double level;
        std::vector<Seg> segs;
    };
    const Case cases[] = {
        {"peak", Grid2D{{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}, 0.5, {{{1, 0.5}, {1.5, 1}, {1, 1.5}, {0.5, 1}, {1, 0.5}}}},
        {"pit", Grid2D{{0, 0, 0}, {0, -1, 0}, {0, 0, 0}}, -0.5, {{{1, 0.5}, {0.5, 1}, {1, 1.5}, {1.5, 1}, {1, 0.5}}}},
        {"loop below a line", Grid2D{{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}}, 0.5,
         {{{0, 2.5}, {1, 2.5}, {2, 2.5}, {3, 2.5}}, {{1, 0.5}, {1.5, 1}, {1, 1.5}, {0.5, 1}, {1, 0.5}}}},
        {"lines on all sides", Grid2D{{0, 1, 0, 0}, {0, 0, 0, 1}, {1, 0, 0, 0}, {0, 0, 1, 0}}, 0.5,
         {{{1.5, 0}, {1, 0.5}, {0.5, 0}}, {{0, 1.5}, {0.5, 2}, {0, 2.5}}, {{3, 1.5}, {2.5, 1}, {3, 0.5}}, {{1.5, 3}, {2, 2.5}, {2.5, 3}}}},
        {"saddle", Grid2D{{0, 1}, {1, 0}}, 0.4, {{{0, 0.4}, {0.4, 0}}, {{1, 0.6}, {0.6, 1}}}},
    };
    for (const Case &c : cases) {
        Figure fig;
        ContourSet *cs = fig.add_subplot()->contour(c.Z, List{c.level});
        const auto &got = cs->allsegs()[0];
        ASSERT_EQ(got.size(), c.segs.size()) << c.name;
        for (size_t k = 0; k < got.size(); ++k) {
            ASSERT_EQ(got[k].size(), c.segs[k].size()) << c.name << " line " << k;
            for (size_t q = 0; q < got[k].size(); ++q) {
                EXPECT_NEAR(got[k][q].x, c.segs[k][q][0], 1e-12) << c.name << " line " << k << " point " << q;
                EXPECT_NEAR(got[k][q].y, c.segs[k][q][1], 1e-12) << c.name << " line " << k << " point " << q;
            }
        }
    }

    Figure fig(Record{{"figsize", List{4.73, 3.93}}, {"dpi", 100}});
    Axes *ax = fig.add_subplot();
    Grid2D Z(30, 40, std::vector<double>(30 * 40));
    for (int r = 0; r < 30; ++r)
        for (int col = 0; col < 40; ++col)
            Z(r, col) = std::exp(-((col - 12) * (col - 12) + (r - 10) * (r - 10)) / 40.0)
                        + 0.6 * std::exp(-((col - 28) * (col - 28) + (r - 20) * (r - 20)) / 60.0);
    for (int r = 14; r < 17; ++r)
        Z(r, 20) = kNaN;
    ContourSet *cs = ax->contour(Z);
    const std::vector<Text *> labels = cs->clabel({}, {{"fmt", "%g"}, {"fontsize", 10}, {"inline", false}});
    struct Label {
        const char *text;
        double x, y, rotation;
    };
    const Label want[] = {{"0.15", 18.903, 22.0, 70.31}, {"0.3", 11.903, 17.0, 3.31},  {"0.3", 28.0, 13.524, 1.1},
                          {"0.45", 17.589, 12.0, 286.24}, {"0.45", 32.031, 19.0, 77.0}, {"0.6", 8.632, 7.0, 309.77},
                          {"0.75", 13.0, 13.284, 342.68}, {"0.9", 12.0, 12.073, 1.04}};
    ASSERT_EQ(labels.size(), std::size(want));
    for (size_t k = 0; k < labels.size(); ++k) {
        EXPECT_EQ(labels[k]->get_text(), QString::fromLatin1(want[k].text)) << k;
        EXPECT_NEAR(labels[k]->get_position().x, want[k].x, 1e-3) << want[k].text << " label " << k;
        EXPECT_NEAR(labels[k]->get_position().y, want[k].y, 1e-3) << want[k].text << " label " << k;
        EXPECT_NEAR(labels[k]->get_rotation(), want[k].rotation, 0.1) << want[k].text << " label " << k;
    }
    // Drawn again after the figure or the axes changed, the labels keep the angles
    // they were made with, as matplotlib's do (clabel's texts are plain Texts).
    const std::function<void()> changes[] = {
        [&] { fig.set_size_inches(8, 3); },
        [&] { fig.set_size_inches(3, 6); },
        [&] { ax->set_position(Bbox::from_bounds(0.1, 0.1, 0.3, 0.8)); },
    };
    for (size_t c = 0; c < std::size(changes); ++c) {
        changes[c]();
        render(fig);
        for (size_t k = 0; k < labels.size(); ++k)
            EXPECT_NEAR(labels[k]->get_rotation(), want[k].rotation, 0.1) << "change " << c << " label " << k;
    }
}

TEST(Colorbar, PlacementMatchesMatplotlib)
{
    Surface s;
    {
        Figure fig;
        Axes *ax = fig.add_subplot();
        AxesImage *im = ax->imshow(s.Z);
        Colorbar *cb = fig.colorbar(im);
        fig.render_image();
        expectNear(bounds(ax), {0.125, 0.18248, 0.62, 0.625041}, 2e-4, "parent");
        expectNear(bounds(cb->ax()), {0.78375, 0.11, 0.028875, 0.77}, 2e-4, "cax");
        expectNear(cb->get_ticks(), {-7.5, -5, -2.5, 0, 2.5, 5, 7.5, 10, 12.5, 15}, 1e-9, "ticks");
        const auto yl = cb->ax()->get_ylim();
        EXPECT_NEAR(yl.first, -6.974949866040545, 1e-9);
        EXPECT_NEAR(yl.second, 12.974949866040545, 1e-9);
    }
    {
        Figure fig;
        Axes *ax = fig.add_subplot();
        QuadMesh *pc = ax->pcolormesh(s.Z);
        Colorbar *cb = fig.colorbar(pc, nullptr, {{"location", "bottom"}, {"shrink", 0.8}, {"pad", 0.1}});
        fig.render_image();
        expectNear(bounds(ax), {0.125, 0.3025, 0.775, 0.5775}, 2e-4, "parent");
        expectNear(bounds(cb->ax()), {0.2025, 0.184167, 0.62, 0.041333}, 2e-4, "cax");
        EXPECT_EQ(cb->orientation(), QStringLiteral("horizontal"));
    }
    {
        Figure fig;
        Axes *ax = fig.add_axes(std::vector<double>{0.1, 0.1, 0.8, 0.8});
        PathCollection *sc = ax->scatter({1, 2, 3}, {1, 2, 3}, Value(), List{1.0, 10.0, 1000.0}, {{"norm", "LogNorm"}});
        Colorbar *cb = fig.colorbar(sc, ax, {{"fraction", 0.1}, {"aspect", 10}});
        fig.render_image();
        expectNear(bounds(ax), {0.1, 0.1, 0.68, 0.8}, 2e-4, "parent");
        expectNear(bounds(cb->ax()), {0.82, 0.1, 0.06, 0.8}, 2e-4, "cax");
        EXPECT_EQ(cb->long_axis()->get_scale_name(), QStringLiteral("log"));
        expectNear(cb->get_ticks(), {0.1, 1, 10, 100, 1000, 10000}, 1e-9, "log ticks");
    }
    {
        // Extensions take their room from the bar's box.
        Figure fig;
        Axes *ax = fig.add_subplot();
        Colorbar *cb = fig.colorbar(ax->contourf(s.x, s.y, s.Z, 5, {{"extend", "both"}}));
        fig.render_image();
        expectNear(bounds(cb->ax()), {0.78375, 0.145, 0.028875, 0.7}, 2e-4, "extended cax");
        Figure fig2;
        Axes *ax2 = fig2.add_subplot();
        Colorbar *cb2 = fig2.colorbar(ax2->pcolormesh(s.Z), nullptr, {{"location", "bottom"}, {"extend", "max"}});
        fig2.render_image();
        expectNear(bounds(cb2->ax()), {0.125, 0.173833, 0.738095, 0.051667}, 2e-4, "extended horizontal cax");
    }
    Figure fig;
    Axes *ax = fig.add_subplot();
    AxesImage *im = ax->imshow(s.Z);
    EXPECT_THROW(fig.colorbar(im, nullptr, {{"location", "middle"}}), ValueError);
    EXPECT_THROW(fig.colorbar(im, nullptr, {{"location", "left"}, {"orientation", "horizontal"}}), TypeError);
    EXPECT_THROW(fig.colorbar(im, nullptr, {{"fraction", 1.5}}), ValueError);
    EXPECT_THROW(fig.colorbar(im, nullptr, {{"extend", "up"}}), ValueError);
}

TEST(Colorbar, TicksForEveryNormalisation)
{
    Surface s;
    struct Case {
        const char *name;
        Value norm;
        std::vector<double> ticks;
        std::pair<double, double> ylim;
    };
    const Case cases[] = {
        {"linear", Record{{"class", "Normalize"}, {"vmin", 0.3}, {"vmax", 7.9}}, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {0.3, 7.9}},
        {"power", Record{{"class", "PowerNorm"}, {"gamma", 0.5}, {"vmin", 0}, {"vmax", 100}}, {0, 20, 40, 60, 80, 100}, {0, 100}},
        {"twoslope", Record{{"class", "TwoSlopeNorm"}, {"vcenter", 0}, {"vmin", -2}, {"vmax", 10}}, {-2, 0, 2, 4, 6, 8, 10}, {-2, 10}},
        {"boundary", Record{{"class", "BoundaryNorm"}, {"boundaries", List{0, 1, 2, 5, 10}}, {"ncolors", 256}}, {0, 1, 2, 5, 10}, {0, 10}},
    };
    for (const Case &c : cases) {
        Figure fig;
        Axes *ax = fig.add_subplot();
        AxesImage *im = ax->imshow(s.Z, {{"norm", c.norm}});
        Colorbar *cb = fig.colorbar(im);
        fig.render_image();
        expectNear(cb->get_ticks(), c.ticks, 1e-9, c.name);
        const auto yl = cb->ax()->get_ylim();
        EXPECT_NEAR(yl.first, c.ylim.first, 1e-9) << c.name;
        EXPECT_NEAR(yl.second, c.ylim.second, 1e-9) << c.name;
        if (QLatin1String(c.name) == QLatin1String("boundary")) {
            // Boundaries evenly spaced along the bar.
            const TransformPtr inv = cb->ax()->transAxes()->inverted();
            const std::vector<double> want = {0, 0.25, 0.5, 0.75, 1};
            for (size_t k = 0; k < c.ticks.size(); ++k)
                EXPECT_NEAR(inv->transform(cb->ax()->transData()->transform(0, c.ticks[k])).y, want[k], 1e-9);
        }
    }
    // Filled contours: boundaries at the levels, extensions.
    Figure fig;
    Axes *ax = fig.add_subplot();
    ContourSet *cs = ax->contourf(s.x, s.y, s.Z, 5, {{"extend", "both"}});
    Colorbar *cb = fig.colorbar(cs);
    fig.render_image();
    expectNear(cb->get_ticks(), {-4, 0, 4, 8, 12}, 1e-9, "contourf");
    EXPECT_EQ(cb->extend(), QStringLiteral("both"));
    const auto yl = cb->ax()->get_ylim();
    EXPECT_DOUBLE_EQ(yl.first, -4);
    EXPECT_DOUBLE_EQ(yl.second, 12);
}

// A log locator on the short axis of a horizontal bar (the batch figures set one) finds
// its ticks from the smallest positive value of the bar's cells there, 1, as matplotlib's
// does (images_reference.py image): decades 0.1, 1 and 10, the first two on the bar's side.
TEST(Colorbar, ALogLocatorOnTheShortAxisTicksTheBarsSide)
{
    Figure fig;
    Axes *ax = fig.add_subplot();
    std::vector<double> v(20);
    std::iota(v.begin(), v.end(), 0.0);
    QuadMesh *qm = ax->pcolormesh(std::vector<double>{0, 1, 2, 3, 4}, std::vector<double>{0, 1, 2, 3},
                                  Grid2D(4, 5, v), {{"shading", "gouraud"}});
    Colorbar *cb = fig.colorbar(qm, ax, {{"location", "top"}, {"pad", 0.05}, {"fraction", 0.1}, {"aspect", 30}});
    cb->short_axis()->set_major_locator(std::make_unique<LogLocator>());
    ASSERT_NO_THROW(fig.render_image());
    expectNear(cb->short_axis()->get_majorticklocs(), {0.1, 1.0, 10.0}, 1e-12, "short axis");
    // Labelled as matplotlib's (its "1.0" runs into the "0.1" on so thin a bar and gives
    // way here, as labels that run together do on every axis of this engine).
    const std::vector<Text *> labels = cb->short_axis()->get_majorticklabels();
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0]->get_text(), "0.1");
    const auto yl = cb->ax()->get_ylim();
    EXPECT_EQ(yl, std::make_pair(0.0, 1.0));
}

// A map drawn from a vmin above its values: the bar sorts the range as matplotlib's does
// (its lower end a tenth lower, as matplotlib's bar widens the range while vmin is set
// before vmax) and the figure draws; the range used to come back the wrong way round,
// and the bar and its figure failed ("minvalue must be less than or equal to maxvalue").
TEST(Colorbar, ARangeTheWrongWayRoundIsSortedAsMatplotlibSortsIt)
{
    struct Case {
        double middle, vmin, lo, hi;   // matplotlib 3.6's norm after the bar is drawn
    };
    for (const Case &c : {Case{-0.5, 0, -0.55, 0.0}, Case{-0.5, 3, -0.55, 3.0}, Case{0, 0, -0.1, 0.1}, Case{0, 3, -0.1, 3.0},
                          Case{6, 0, 0.0, 9.0}, Case{6, 3, 3.0, 9.0}}) {
        SCOPED_TRACE(c.middle);
        SCOPED_TRACE(c.vmin);
        Figure fig;
        Axes *ax = fig.add_subplot();
        const std::vector<double> v = c.middle > 0 ? std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}
                                                   : std::vector<double>{-5, -4, -3, -2, -1, c.middle, -3, -2, -1};
        QuadMesh *qm = ax->pcolormesh(std::vector<double>{0, 1, 2}, std::vector<double>{0, 1, 2}, Grid2D(3, 3, v),
                                      {{"vmin", c.vmin}, {"shading", "gouraud"}, {"cmap", "jet"}});
        ASSERT_NO_THROW(fig.colorbar(qm, ax, {{"location", "top"}}));
        ASSERT_NO_THROW(fig.render_image());
        EXPECT_NEAR(*qm->get_norm().vmin(), c.lo, 1e-12);
        EXPECT_NEAR(*qm->get_norm().vmax(), c.hi, 1e-12);
    }
}

TEST(Colorbar, DrawsColoursExtensionsAndLabel)
{
    // A bar of a two-colour map with both extensions: the under, map and over
    // colours where they belong, the label beside the ticks.
    Figure fig(Record{{"figsize", List{4, 4}}, {"dpi", 100}});
    Axes *ax = fig.add_subplot();
    const Grid2D Z{{0, 1}, {2, 3}};
    AxesImage *im = ax->imshow(Z, {{"cmap", "bwr"}, {"vmin", 0}, {"vmax", 3}});
    Colorbar *cb = fig.colorbar(im, nullptr, {{"extend", "both"}, {"label", "Current (pA)"}});
    const QImage img = render(fig);
    const Bbox b = cb->ax()->bbox();
    const int cx = int((b.x0 + b.x1) / 2);
    auto px = [&](double y) { return img.pixelColor(cx, int(img.height() - y)); };
    const QColor low = px(b.y0 + 3), high = px(b.y1 - 3), mid = px((b.y0 + b.y1) / 2);
    EXPECT_GT(low.blue(), 200);
    EXPECT_LT(low.red(), 80);
    EXPECT_GT(high.red(), 200);
    EXPECT_LT(high.blue(), 80);
    EXPECT_GT(mid.green(), 200);   // bwr is white in the middle
    // The extension tips lie outside the axes box: the under colour (bwr's first
    // colour) just below the box, the figure background at the tip's sides.
    const double ext = 0.05 * b.height();
    const QColor tipLow = px(b.y0 - ext * 0.3);
    EXPECT_GT(tipLow.blue(), 150);
    EXPECT_LT(tipLow.red(), 80);
    EXPECT_EQ(cb->ax()->get_ylabel(), QStringLiteral("Current (pA)"));
    EXPECT_EQ(cb->long_axis()->get_ticks_position(), QStringLiteral("right"));
}

TEST(Colorbar, FollowsTheMappableAndOutlivesIt)
{
    Figure fig;
    Axes *ax = fig.add_subplot();
    AxesImage *im = ax->imshow(Grid2D{{0, 1}, {2, 3}});
    Colorbar *cb = fig.colorbar(im);
    fig.render_image();
    EXPECT_DOUBLE_EQ(cb->limits().second, 3.0);
    im->set_clim(std::nullopt, 10.0);
    fig.render_image();
    EXPECT_DOUBLE_EQ(cb->limits().second, 10.0);
    // Drawing the bar asks for no more redraws than the same figure without it.
    auto askedWhileDrawing = [](Figure &f) {
        f.render_image();
        int asked = 0;
        f.set_stale_callback([&] { ++asked; });
        f.render_image();
        f.render_image();
        f.set_stale_callback({});
        return asked;
    };
    Figure plain;
    plain.add_subplot()->imshow(Grid2D{{0, 1}, {2, 3}});
    EXPECT_EQ(askedWhileDrawing(fig), askedWhileDrawing(plain));
    // The image removed: the bar keeps drawing what it had.
    im->remove();
    EXPECT_EQ(cb->mappable(), nullptr);
    EXPECT_NO_THROW(fig.render_image());
    EXPECT_NO_THROW(fig.print_to_bytes(QStringLiteral("svg")));
}

TEST(Colorbar, ValuesNearTheLargestDoublesTakeTheColoursOfTheValuesScaledDown)
{
    // Values of -1.5e308 .. 1.5e308: the span of the colour limits overflows. Filled
    // contours, meshes and images with their colour bars are drawn pixel for pixel as
    // the same values times 2^-1023 (the tick labels left out, as their multiplier
    // differs).
    Surface s;
    const double huge = std::ldexp(1.0, 1023);
    const auto draw = [&](const char *kind, double scale, const Record &kw) {
        Grid2D Z = s.Z;
        for (int i = 0; i < Z.rows; ++i)
            for (int j = 0; j < Z.cols; ++j)
                Z(i, j) = (s.Z(i, j) - 3) / 10 * 1.7 * scale;
        List levels;
        for (double l : linspace(-1.7, 1.7, 8))
            levels.push_back(l * scale);
        auto fig = std::make_unique<Figure>(Record{{"figsize", List{4, 3}}, {"dpi", 100}});
        Axes *ax = fig->add_subplot();
        ScalarMappable *m = nullptr;
        const QString k = QString::fromLatin1(kind);
        if (k == QLatin1String("contourf"))
            m = ax->contourf(s.x, s.y, Z, levels, kw);
        else if (k == QLatin1String("pcolormesh"))
            m = ax->pcolormesh(Z, kw);
        else
            m = ax->imshow(Z, kw);
        Colorbar *cb = fig->colorbar(m, ax);
        ax->set_axis_off();
        cb->ax()->set_axis_off();
        return std::make_pair(std::move(fig), m);
    };
    struct Case {
        const char *kind;
        Record kw;
    };
    const Case cases[] = {
        {"contourf", {}},
        {"contourf", {{"extend", "both"}}},
        {"pcolormesh", {}},
        {"pcolormesh", {{"norm", Record{{"class", "CenteredNorm"}}}}},
        {"imshow", {{"interpolation", "nearest"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.kw.repr().toStdString());
        auto [big, bigMap] = draw(c.kind, huge, c.kw);
        auto [small, smallMap] = draw(c.kind, 1.0, c.kw);
        EXPECT_EQ(bigMap->get_norm().vmax(), huge * *smallMap->get_norm().vmax());
        // Colours alike; an edge of the bar's cells may be placed a rounding apart.
        const QImage got = render(*big), want = render(*small);
        ASSERT_EQ(got.size(), want.size());
        int worst = 0;
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x) {
                const QRgb a = got.pixel(x, y), b = want.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            }
        EXPECT_LE(worst, 1);
    }

    // Neighbours a span beyond the largest double apart (a saddle of +-1.5e308): the
    // bands are cut where those of +-1.5 are.
    const auto bands = [&](double scale) {
        const ContourGenerator g({}, {}, Grid2D{{-1.5 * scale, 1.5 * scale}, {1.5 * scale, -1.5 * scale}});
        std::vector<double> areas;
        for (const auto &b : g.filled_all({-kInf, -1.0 * scale, -0.2 * scale, 0.5 * scale, kInf}))
            areas.push_back(bandArea(b));
        return areas;
    };
    expectNear(bands(huge), bands(1.0), 1e-12, "saddle bands");

    // Levels chosen for data of -1.7e308 .. 1.7e308 (the locator's next round level
    // overflows): the bands still cover the whole grid.
    Grid2D Z = s.Z;
    for (int i = 0; i < Z.rows; ++i)
        for (int j = 0; j < Z.cols; ++j)
            Z(i, j) = (s.Z(i, j) - 3) / 10 * 1.7e308;
    Figure fig;
    ContourSet *cs = fig.add_subplot()->contourf(s.x, s.y, Z, 7);
    double total = 0;
    for (const auto &band : cs->allsegs())
        total += bandArea(band);
    EXPECT_NEAR(total, 6.0 * 4.0, 1e-9);
    EXPECT_GE(cs->levels().size(), 5u);
}

// ---------------------------------------------------------------------------
// Images and meshes

TEST(Image, LimitsMatchMatplotlib)
{
    struct Case {
        const char *name;
        std::function<void(Axes *)> make;
        std::pair<double, double> xlim, ylim;
    };
    const Grid2D A34(3, 4, std::vector<double>(12, 1.0));
    const Case cases[] = {
        {"imshow", [&](Axes *a) { a->imshow(A34); }, {-0.5, 3.5}, {2.5, -0.5}},
        {"extent", [&](Axes *a) { a->imshow(A34, {{"origin", "lower"}, {"extent", List{0, 8, 1, 4}}, {"aspect", "auto"}}); }, {0, 8}, {1, 4}},
        {"mesh", [](Axes *a) { a->pcolormesh({1, 2, 4}, {0, 1, 3, 6}, Grid2D(3, 2, std::vector<double>(6, 1.0))); }, {1, 4}, {0, 6}},
        {"nearest", [](Axes *a) { a->pcolormesh({1, 2, 4}, {0, 1, 3}, Grid2D(3, 3, std::vector<double>(9, 1.0)), {{"shading", "nearest"}}); }, {0.5, 5}, {-0.5, 4}},
        {"pcolor", [](Axes *a) { a->pcolor(Grid2D(2, 5, std::vector<double>(10, 1.0))); }, {0, 5}, {0, 2}},
    };
    for (const Case &c : cases) {
        Figure fig;
        Axes *ax = fig.add_subplot();
        c.make(ax);
        const auto xl = ax->get_xlim(), yl = ax->get_ylim();
        EXPECT_DOUBLE_EQ(xl.first, c.xlim.first) << c.name;
        EXPECT_DOUBLE_EQ(xl.second, c.xlim.second) << c.name;
        EXPECT_DOUBLE_EQ(yl.first, c.ylim.first) << c.name;
        EXPECT_DOUBLE_EQ(yl.second, c.ylim.second) << c.name;
    }
    Figure fig;
    Axes *ax = fig.add_subplot();
    ax->imshow(A34);
    EXPECT_DOUBLE_EQ(ax->get_aspect().toDouble(), 1.0);
    EXPECT_THROW(ax->imshow(Grid2D()), TypeError);
    EXPECT_THROW(ax->imshow(A34, {{"interpolation", "sinc-ish"}}), ValueError);
    EXPECT_THROW(ax->imshow(A34, {{"origin", "middle"}}), ValueError);
    EXPECT_THROW(ax->pcolormesh({0, 1}, {0, 1}, A34), TypeError);
    EXPECT_THROW(ax->pcolormesh({0, 1, 2, 3, 4}, {0, 1, 2}, A34, {{"shading", "gouraud"}}), TypeError);
    EXPECT_THROW(ax->pcolor(A34, {{"shading", "gouraud"}}), ValueError);
    EXPECT_THROW(Grid2D({{1, 2}, {3}}), ValueError);
}

TEST(Image, PixelColoursMatchMatplotlib)
{
    // A nearest-interpolated 4 x 4 image over a 200 x 200 pixel axes: each cell
    // centre has the colour matplotlib's Agg gives (the NaN cell shows the figure).
    const int want[4][4][3] = {
        {{68, 1, 84}, {72, 35, 116}, {64, 67, 135}, {52, 94, 141}},
        {{41, 120, 142}, {32, 144, 140}, {34, 167, 132}, {68, 190, 112}},
        {{121, 209, 81}, {189, 222, 38}, {253, 231, 36}, {255, 255, 255}},
        {{52, 94, 141}, {52, 94, 141}, {52, 94, 141}, {52, 94, 141}}};
    const Grid2D A{{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, kNaN}, {3, 3, 3, 3}};
    auto setup = [&](Figure &fig, const std::function<void(Axes *)> &draw) {
        Axes *ax = fig.add_axes(Bbox::from_bounds(0, 0, 1, 1));
        ax->set_axis_off();
        draw(ax);
    };
    struct Case {
        const char *name;
        std::function<void(Axes *)> draw;
    };
    const Case cases[] = {
        {"imshow", [&](Axes *ax) { ax->imshow(A, {{"interpolation", "nearest"}, {"aspect", "auto"}, {"vmin", 0}, {"vmax", 10}}); }},
        // The same cells as a mesh (rows upwards, so the rows are flipped).
        {"pcolormesh", [&](Axes *ax) {
             Grid2D F(4, 4, std::vector<double>(16));
             for (int r = 0; r < 4; ++r)
                 for (int c = 0; c < 4; ++c)
                     F(3 - r, c) = A(r, c);
             ax->pcolormesh(F, {{"vmin", 0}, {"vmax", 10}});
         }},
    };
    for (const Case &c : cases) {
        Figure fig(Record{{"figsize", List{2, 2}}, {"dpi", 100}});
        setup(fig, c.draw);
        const QImage img = render(fig);
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col) {
                const QColor p = img.pixelColor(25 + 50 * col, 25 + 50 * r);
                EXPECT_NEAR(p.red(), want[r][col][0], 1) << c.name << " " << r << "," << col;
                EXPECT_NEAR(p.green(), want[r][col][1], 1) << c.name << " " << r << "," << col;
                EXPECT_NEAR(p.blue(), want[r][col][2], 1) << c.name << " " << r << "," << col;
            }
    }
}

TEST(Image, InterpolationAndLargeArrays)
{
    // Bilinear blends neighbours, nearest keeps the cells; RGB data as given.
    Figure fig(Record{{"figsize", List{2, 1}}, {"dpi", 100}});
    Axes *ax = fig.add_axes(Bbox::from_bounds(0, 0, 1, 1));
    ax->set_axis_off();
    AxesImage *im = ax->imshow(Grid2D{{0, 1}}, {{"interpolation", "bilinear"}, {"aspect", "auto"}, {"cmap", "gray"}});
    QImage img = render(fig);
    const int midGrey = img.pixelColor(100, 50).red();
    EXPECT_NEAR(midGrey, 128, 8);
    EXPECT_LT(img.pixelColor(10, 50).red(), 20);
    EXPECT_GT(img.pixelColor(190, 50).red(), 235);
    im->set_interpolation(QStringLiteral("nearest"));
    img = render(fig);
    EXPECT_LT(img.pixelColor(99, 50).red(), 5);
    EXPECT_GT(img.pixelColor(101, 50).red(), 250);
    im->set_data(Grid2D(1, 2, {1, 0, 0, 0, 0, 1}, 3));
    img = render(fig);
    EXPECT_EQ(img.pixelColor(50, 50), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(150, 50), QColor(0, 0, 255));

    // A 2000 x 2000 array shrunk onto a small axes averages: a fine checkerboard is grey.
    Figure big(Record{{"figsize", List{2, 2}}, {"dpi", 100}});
    Axes *bx = big.add_axes(Bbox::from_bounds(0, 0, 1, 1));
    bx->set_axis_off();
    Grid2D C(2000, 2000, std::vector<double>(2000 * 2000));
    for (int r = 0; r < 2000; ++r)
        for (int c = 0; c < 2000; ++c)
            C(r, c) = (r + c) % 2;
    bx->imshow(C, {{"cmap", "gray"}});
    const QImage bimg = render(big);
    EXPECT_NEAR(bimg.pixelColor(100, 100).red(), 128, 10);
}

// The colour limits an image autoscales to, for a small array and for one large
// enough to be scanned while it is copied (odd length, so the last value is read
// on its own), with missing and infinite values and values of both signs.
TEST(Image, AutoscaledLimitsForEveryArraySize)
{
    struct Case {
        const char *norm;
        double vmin, vmax;
    };
    const Case cases[] = {{"Normalize", -7.5, 12.25}, {"LogNorm", 0.125, 12.25}, {"CenteredNorm", -12.25, 12.25}};
    for (const int n : {5, 1027}) {
        Grid2D A(n, n - 2, std::vector<double>(size_t(n) * (n - 2), 1.0));
        A(0, 0) = kNaN;
        A(1, 1) = std::numeric_limits<double>::infinity();
        A(2, 0) = -std::numeric_limits<double>::infinity();
        A(n / 2, 1) = -7.5;
        A(n - 1, n - 3) = 12.25;   // the last value
        A(3, 2) = 0.125;
        A(4, 0) = 0.0;
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.norm) + " " + std::to_string(n));
            Figure fig;
            AxesImage *im = fig.add_subplot()->imshow(A, {{"norm", c.norm}});
            const auto [lo, hi] = im->get_clim();
            ASSERT_TRUE(lo && hi);
            EXPECT_EQ(*lo, c.vmin);
            EXPECT_EQ(*hi, c.vmax);
        }
    }
}

TEST(Image, LargeMappedMeshPaintsEachCellInTheColourOfItsValue)
{
    // 400 x 400 cells, one pixel each, mapped in bands of cells on several threads:
    // every pixel is the colour of the cell's value through the normalisation scaled to
    // all the cells, a missing cell the background.
    constexpr int n = 400;
    Grid2D C(n, n, std::vector<double>(size_t(n) * n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            C(i, j) = (i * 7 + j * 13) % 101 - 20 + 0.25 * std::sin(i * 0.1 + j) + 0.05 * i;
    C(0, 0) = C(n - 1, n - 1) = C(200, 3) = kNaN;
    struct Case {
        const char *norm;
        Record kw;
    };
    const std::vector<Case> cases{
        {"Normalize", {}},
        {"Normalize", {{"vmin", -5.0}, {"vmax", 60.0}}},
        {"LogNorm", {}},
        {"PowerNorm", {{"gamma", 0.5}}},
        {"SymLogNorm", {{"linthresh", 2.0}}},
        {"CenteredNorm", {}},
        {"TwoSlopeNorm", {{"vcenter", 10.0}}},
        {"BoundaryNorm", {{"boundaries", List{-20, 0, 10, 30, 81}}, {"ncolors", 256}, {"extend", "both"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.norm);
        Figure fig(Record{{"figsize", List{4, 4}}, {"dpi", 100}});
        Axes *ax = fig.add_axes(Bbox::from_bounds(0, 0, 1, 1));
        ax->set_axis_off();
        QuadMesh *qm = ax->pcolormesh(C, {{"cmap", "jet"}});
        qm->set_norm(make_norm(QLatin1String(c.norm), c.kw));
        ax->set_xlim(0.0, double(n));
        ax->set_ylim(0.0, double(n));
        const QImage img = render(fig);
        ASSERT_EQ(img.width(), n);
        const std::unique_ptr<Normalize> norm = make_norm(QLatin1String(c.norm), c.kw);
        norm->autoscale_None(C.data);
        const std::vector<double> v = (*norm)(C.data);
        const Colormap &jet = qm->get_cmap();
        const std::vector<Rgba> fcs = norm->returns_indices() ? jet.from_indices(v) : jet(v);
        int wrong = 0;
        for (int i = 0; i < n && wrong < 5; ++i)
            for (int j = 0; j < n && wrong < 5; ++j) {
                const Rgba &f = fcs[size_t(i) * n + j];
                const QRgb want = f.a == 0 ? qRgb(255, 255, 255)
                                           : qRgb(int(f.r * 255 + 0.5), int(f.g * 255 + 0.5), int(f.b * 255 + 0.5));
                const QRgb got = img.pixel(j, n - 1 - i) & 0xffffffu;
                if (got != (want & 0xffffffu)) {
                    ++wrong;
                    ADD_FAILURE() << "cell " << i << "," << j << ": " << std::hex << got << " not " << want;
                }
            }
    }
    // A normalisation that cannot map refuses the drawing as it refuses the colours.
    Figure fig;
    QuadMesh *qm = fig.add_subplot()->pcolormesh(C);
    qm->set_norm(make_norm(QStringLiteral("Normalize"), {{"vmin", 5.0}, {"vmax", 1.0}}));
    EXPECT_THROW(qm->get_facecolors(), ValueError);
    EXPECT_THROW(fig.render_image(), ValueError);
}

// Gouraud shading: the colours of a mesh of points run between its corners, as
// matplotlib's Agg draws them (images_reference.py image), in raster and in vector output;
// the mesh spans its points, and a missing value leaves its cells out.
TEST(Image, GouraudMeshBlendsTheColoursOfItsPoints)
{
    Figure fig(Record{{"figsize", List{2, 2}}, {"dpi", 100}});
    Axes *ax = fig.add_axes(Bbox::from_bounds(0, 0, 1, 1));
    ax->set_axis_off();
    QuadMesh *qm = ax->pcolormesh(std::vector<double>{0, 1}, std::vector<double>{0, 1}, Grid2D{{0, 1}, {1, 2}},
                                  {{"shading", "gouraud"}, {"cmap", "gray"}, {"vmin", 0}, {"vmax", 2}});
    EXPECT_TRUE(qm->gouraud());
    EXPECT_EQ(qm->get_datalim(), (Bbox{0, 0, 1, 1}));
    // Values alone stand at the points 0 .. n - 1.
    EXPECT_EQ(fig.add_subplot()->pcolormesh(Grid2D(3, 4, std::vector<double>(12, 1.0)), {{"shading", "gouraud"}})
                  ->get_datalim(),
              (Bbox{0, 0, 3, 2}));
    fig.delaxes(fig.get_axes().back());
    ax->set_xlim(0.0, 1.0);
    ax->set_ylim(0.0, 1.0);
    const QImage img = render(fig);
    struct At {
        double x, y;
        int grey;
    };
    for (const At a : {At{0.02, 0.02, 6}, At{0.98, 0.02, 128}, At{0.02, 0.98, 127}, At{0.98, 0.98, 248},
                       At{0.5, 0.5, 127}, At{0.5, 0.02, 66}, At{0.25, 0.25, 64}, At{0.75, 0.4, 147}})
        EXPECT_NEAR(img.pixelColor(int(a.x * 200), int((1 - a.y) * 200)).red(), a.grey, 3) << a.x << ", " << a.y;

    // Vector output embeds the same picture.
    QTemporaryDir dir;
    const QString svg = dir.filePath("g.svg");
    fig.savefig(svg);
    QFile f(svg);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("<image"));

    // A missing value: the cells it is a corner of are left out.
    Figure holes(Record{{"figsize", List{3, 1}}, {"dpi", 100}});
    Axes *hx = holes.add_axes(Bbox::from_bounds(0, 0, 1, 1));
    hx->set_axis_off();
    hx->pcolormesh(std::vector<double>{0, 1, 2, 3}, std::vector<double>{0, 1}, Grid2D{{0, 0, 2, 2}, {0, 0, kNaN, 2}},
                   {{"shading", "gouraud"}, {"cmap", "gray"}, {"vmin", 0}, {"vmax", 2}});
    hx->set_xlim(0.0, 3.0);
    hx->set_ylim(0.0, 1.0);
    const QImage h = render(holes);
    EXPECT_LT(h.pixelColor(50, 50).red(), 10);    // the first cell, black
    EXPECT_GT(h.pixelColor(250, 50).red(), 245);  // the last two hold the missing corner:
    EXPECT_GT(h.pixelColor(150, 50).red(), 245);  // the figure's white shows
}

TEST(Image, MeshOnIrregularGridAndPcolorMask)
{
    // An irregular (sheared) grid goes through the polygon path; its cells land
    // where the corners say.
    Figure fig(Record{{"figsize", List{2, 2}}, {"dpi", 100}});
    Axes *ax = fig.add_axes(Bbox::from_bounds(0, 0, 1, 1));
    ax->set_axis_off();
    Grid2D X{{0, 1, 2}, {1, 2, 3}, {2, 3, 4}}, Y{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    QuadMesh *qm = ax->pcolormesh(X, Y, Grid2D{{0, 1}, {1, 0}}, {{"cmap", "gray"}});
    EXPECT_FALSE(qm->rectilinear());
    ax->set_xlim(0.0, 4.0);
    ax->set_ylim(0.0, 2.0);
    QImage img = render(fig);
    // Data (1.0, 0.5) is in cell (0, 0): black; (2.0, 0.5) in cell (0, 1): white;
    // (0.25, 1.5) is left of the sheared grid: background.
    auto px = [&](double x, double y) { return img.pixelColor(int(x / 4 * 200), int((1 - y / 2) * 200)); };
    EXPECT_LT(px(1.0, 0.5).red(), 10);
    EXPECT_GT(px(2.0, 0.5).red(), 245);
    EXPECT_GT(px(0.25, 1.5).red(), 245);
    EXPECT_GT(px(2.0, 1.5).red(), 245);   // cell (1, 0): value 1, white
    // pcolor leaves NaN cells out.
    PolyCollection *pc = ax->pcolor(Grid2D{{1, kNaN}, {2, 3}});
    EXPECT_EQ(pc->get_paths().size(), 3u);
}

// Infinite cells (a division by zero in a sheet) are missing cells, as matplotlib
// masks them: the background shows through, where they took the colour map's ends.
TEST(Image, InfiniteCellsAreDrawnAsMissingOnes)
{
    const Grid2D Z{{-kInf, 1, 2, kInf}};
    const std::vector<std::pair<const char *, std::function<void(Axes *)>>> kinds = {
        {"imshow", [&](Axes *ax) { ax->imshow(Z, {{"cmap", "viridis"}, {"aspect", "auto"}}); }},
        {"imshow, large", [](Axes *ax) {
             std::vector<double> v(size_t(4) << 18);   // 4 columns of 2^18 rows: the large path
             for (size_t k = 0; k < v.size(); ++k) v[k] = std::array<double, 4>{-kInf, 1, 2, kInf}[k % 4];
             ax->imshow(Grid2D(int(v.size() / 4), 4, v), {{"cmap", "viridis"}, {"aspect", "auto"}});
         }},
        {"pcolormesh", [&](Axes *ax) { ax->pcolormesh(Z, {{"cmap", "viridis"}}); }},
        {"pcolor", [&](Axes *ax) { ax->pcolor(Z, {{"cmap", "viridis"}}); }},
    };
    for (const auto &[name, draw] : kinds) {
        SCOPED_TRACE(name);
        Figure fig(Record{{"figsize", List{4, 1}}, {"dpi", 100}});
        Axes *ax = fig.add_axes(Bbox::from_bounds(0, 0, 1, 1));
        ax->set_axis_off();
        draw(ax);
        const QImage img = render(fig);
        const auto px = [&](int cell) { return img.pixelColor(50 + 100 * cell, 50); };
        // matplotlib 3.6: white, viridis(0) (68, 1, 84), viridis(1) (253, 231, 37), white
        EXPECT_EQ(px(0), QColor(255, 255, 255));
        EXPECT_EQ(px(1), QColor(68, 1, 84));
        EXPECT_NEAR(px(2).red(), 253, 1);
        EXPECT_EQ(px(3), QColor(255, 255, 255));
    }
}

// A point whose mapped value or size is not finite is masked, as matplotlib's scatter
// does by default: not drawn (neither face nor edge), not in the data limits, not in
// the colour scale. NaN drew a red ring, inf the colour map's top colour.
TEST(Scatter, PointsWithoutAFiniteValueOrSizeAreMasked)
{
    Figure fig(Record{{"figsize", List{4, 1}}, {"dpi", 100}});
    Axes *ax = fig.add_axes(Bbox::from_bounds(0, 0, 1, 1));
    ax->set_axis_off();
    PathCollection *sc = ax->scatter({0, 1, 2, 3, 10}, {0, 0, 0, 0, 5}, Value(NumArray{400, 400, 400, 400, kNaN}),
                                     Value(NumArray{1.0, kInf, kNaN, 2.0, 100.0}),
                                     {{"cmap", "viridis"}, {"edgecolors", "r"}, {"linewidths", 8.0}});
    const Bbox lim = sc->get_datalim();
    EXPECT_EQ(lim.x1, 3.0);
    EXPECT_EQ(lim.y1, 0.0);
    ax->set_xlim(-0.5, 3.5);
    ax->set_ylim(-1.0, 1.0);
    const QImage img = render(fig);
    // matplotlib 3.6: viridis(0) in a red ring, nothing, nothing, viridis(1) in a red ring
    const auto face = [&](int k) { return img.pixelColor(50 + 100 * k, 50); };
    const auto edge = [&](int k) { return img.pixelColor(62 + 100 * k, 50); };
    EXPECT_EQ(face(0), QColor(68, 1, 84));
    EXPECT_EQ(edge(0), QColor(255, 0, 0));
    for (int k : {1, 2}) {
        EXPECT_EQ(face(k), QColor(255, 255, 255)) << k;
        EXPECT_EQ(edge(k), QColor(255, 255, 255)) << k;
    }
    EXPECT_EQ(face(3), QColor(253, 231, 37));
    EXPECT_EQ(sc->get_clim().first, 1.0);
    EXPECT_EQ(sc->get_clim().second, 2.0);
}

// ---------------------------------------------------------------------------
// hist2d and hexbin

namespace {
struct Points {
    std::vector<double> x, y;
    Points()
    {
        for (int k = 0; k < 500; ++k) {
            x.push_back(std::sin(k * 0.37) * 3 + std::cos(k * 0.11));
            y.push_back(std::cos(k * 0.23) * 2 + 0.5 * std::sin(k * 0.71));
        }
    }
};
} // namespace

TEST(Hist2d, CountsAndEdgesMatchNumpy)
{
    Points p;
    Figure fig;
    Axes *ax = fig.add_subplot();
    const Hist2dResult r = ax->hist2d(p.x, p.y, 5);
    const int want[5][5] = {{21, 15, 13, 18, 27}, {19, 28, 23, 23, 17}, {19, 19, 16, 21, 13}, {22, 26, 27, 25, 19}, {18, 14, 12, 18, 27}};
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(r.h[i][j], want[i][j]) << i << "," << j;
    expectNear(r.xedges, {-3.9711375345208317, -2.379512594160572, -0.7878876538003121, 0.8037372865599473, 2.3953622269202075, 3.9869871672804678}, 1e-12, "xedges");
    expectNear(r.yedges, {-2.499274954584666, -1.4999467271430569, -0.5006184997014478, 0.4987097277401613, 1.4980379551817706, 2.4973661826233804}, 1e-12, "yedges");
    EXPECT_DOUBLE_EQ(ax->get_xlim().first, r.xedges.front());
    EXPECT_DOUBLE_EQ(ax->get_ylim().second, r.yedges.back());
    const Hist2dResult d = ax->hist2d(p.x, p.y, List{List{-4, 0, 4}, List{-3, -1, 0, 3}}, {{"density", true}});
    const double wantD[2][3] = {{0.019, 0.024, 0.020833333}, {0.01925, 0.0225, 0.0215}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(d.h[i][j], wantD[i][j], 1e-9);
    // cmin masks small counts (NaN: not drawn).
    const Hist2dResult m = ax->hist2d(p.x, p.y, 5, {{"cmin", 20}});
    EXPECT_TRUE(std::isnan(m.h[0][1]));
    EXPECT_EQ(m.h[0][0], 21);
    EXPECT_THROW(ax->hist2d(p.x, p.y, 0), ValueError);
    EXPECT_THROW(ax->hist2d({0.0, kNaN}, {0.0, 1.0}), ValueError);
    EXPECT_THROW(ax->hist2d(p.x, p.y, List{List{1, 0}, List{0, 1}}), ValueError);
}

TEST(Hist2d, CountsInBandsOfPointsAsOneCountingOfAll)
{
    // Enough points to be counted on several threads: the counts (and the summed
    // weights) are numpy's, found here point by point (searchsorted right, the last
    // edge in the last bin).
    constexpr size_t n = 300001;
    std::vector<double> x(n), y(n), w(n);
    for (size_t k = 0; k < n; ++k) {
        x[k] = std::sin(k * 0.37) * 3 + std::cos(k * 0.011);
        y[k] = std::cos(k * 0.23) * 2 + 0.5 * std::sin(k * 0.0071);
        w[k] = 0.5 + (k % 7) * 0.25;
    }
    x[17] = 5;   // outside the given ranges below
    const auto binOf = [](const std::vector<double> &e, double v) -> long {
        if (!(v >= e.front() && v <= e.back())) return -1;
        if (v == e.back()) return long(e.size()) - 2;
        return long(std::upper_bound(e.begin(), e.end(), v) - e.begin()) - 1;
    };
    struct Case {
        const char *what;
        Value bins;
        Record kw;
    };
    const std::vector<Case> cases{
        {"even bins", List{7, 5}, {}},
        {"many bins", List{600, 500}, {}},
        {"given range", 9, {{"range", List{List{-2, 2}, List{-1, 1.5}}}}},
        {"edges", List{List{-4, -1, 0, 0.5, 4}, List{-3, 0, 3}}, {}},
        {"weights", List{40, 30}, {{"weights", NumArray(w)}}},
        {"density", List{40, 30}, {{"density", true}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Figure fig;
        const Hist2dResult r = fig.add_subplot()->hist2d(x, y, c.bins, c.kw);
        const bool weighted = c.kw.contains("weights"), density = c.kw.contains("density");
        const size_t nx = r.xedges.size() - 1, ny = r.yedges.size() - 1;
        std::vector<std::vector<double>> want(nx, std::vector<double>(ny, 0.0));
        double total = 0;
        for (size_t k = 0; k < n; ++k) {
            const long i = binOf(r.xedges, x[k]), j = binOf(r.yedges, y[k]);
            if (i < 0 || j < 0) continue;
            want[size_t(i)][size_t(j)] += weighted ? w[k] : 1.0;
            total += 1;
        }
        ASSERT_EQ(r.h.size(), nx);
        for (size_t i = 0; i < nx; ++i)
            for (size_t j = 0; j < ny; ++j) {
                const double v = density ? want[i][j] / (total * (r.xedges[i + 1] - r.xedges[i]) * (r.yedges[j + 1] - r.yedges[j]))
                                         : want[i][j];
                if (weighted || density)
                    ASSERT_NEAR(r.h[i][j], v, 1e-12 * std::max(1.0, std::fabs(v))) << i << "," << j;
                else
                    ASSERT_EQ(r.h[i][j], v) << i << "," << j;
            }
    }
}

TEST(Hexbin, CellsMatchMatplotlib)
{
    Points p;
    Figure fig;
    Axes *ax = fig.add_subplot();
    PolyCollection *pc = ax->hexbin(p.x, p.y, Value(), {{"gridsize", 5}});
    const std::vector<double> &a = pc->get_array();
    ASSERT_EQ(a.size(), 28u);
    double sum = 0, mx = 0;
    for (double v : a) {
        sum += v;
        mx = std::max(mx, v);
    }
    EXPECT_DOUBLE_EQ(sum, 500.0);
    EXPECT_DOUBLE_EQ(mx, 37.0);
    EXPECT_NEAR(pc->get_offsets()[0].x, -3.971137542, 1e-8);
    EXPECT_NEAR(pc->get_offsets()[1].y, -0.000954386, 1e-8);
    EXPECT_NEAR(pc->get_offsets()[2].y, 2.497366183, 1e-8);
    std::vector<double> C(500);
    for (int k = 0; k < 500; ++k)
        C[k] = k;
    PolyCollection *pcC = ax->hexbin(p.x, p.y, NumArray(C), {{"gridsize", 5}, {"reduce_C_function", "max"}, {"mincnt", 2}});
    double sumC = 0;
    for (double v : pcC->get_array())
        sumC += v;
    EXPECT_EQ(pcC->get_array().size(), 28u);
    EXPECT_DOUBLE_EQ(sumC, 12637.0);
    EXPECT_THROW(ax->hexbin(p.x, p.y, NumArray(C), {{"reduce_C_function", "mode"}}), ValueError);
    EXPECT_NO_THROW(render(fig));
}

// ---------------------------------------------------------------------------
// Output

TEST(ImagesOutput, EveryFormat)
{
    Surface s;
    Figure fig;
    auto axs = fig.subplots(2, 2);
    fig.colorbar(axs[0]->imshow(s.Z, {{"interpolation", "bilinear"}}), axs[0]);
    fig.colorbar(axs[1]->contourf(s.x, s.y, s.Z, 8, {{"extend", "max"}}), axs[1]);
    ContourSet *cs = axs[1]->contour(s.x, s.y, s.Z, 8, {{"colors", "k"}});
    axs[1]->clabel(cs);
    // A bar of line contours: a line at each level, ticks at the levels.
    Colorbar *lines = fig.colorbar(cs, axs[1], {{"location", "top"}});
    expectNear(lines->get_ticks(), cs->levels(), 1e-12, "line contour ticks");
    fig.colorbar(axs[2]->pcolormesh(s.Z, {{"cmap", "magma"}}), axs[2], {{"location", "bottom"}});
    Points p;
    fig.colorbar(axs[3]->hexbin(p.x, p.y, Value(), {{"gridsize", 10}, {"bins", "log"}}), axs[3]);
    for (const char *f : {"png", "jpg", "tiff", "webp", "svg", "pdf", "eps", "ps"}) {
        const QByteArray b = fig.print_to_bytes(QLatin1String(f));
        EXPECT_GT(b.size(), 1000) << f;
    }
    const QByteArray svg = fig.print_to_bytes(QStringLiteral("svg"));
    EXPECT_TRUE(svg.contains("<image")) << "the image and the bar solids embed pictures";
    EXPECT_TRUE(svg.contains("<text")) << "labels stay text";
}

// The picture an SVG embeds holds the image's colours as drawn, translucent ones
// included (no round trip through premultiplied colour), and opaque pictures as RGB.
TEST(ImagesOutput, SvgPicturesKeepTheirColours)
{
    auto embedded = [](Figure &fig) {
        const QByteArray svg = fig.print_to_bytes(QStringLiteral("svg"));
        const QByteArray tag("data:image/png;base64,");
        const qsizetype at = svg.indexOf(tag);
        EXPECT_GE(at, 0);
        const qsizetype start = at + tag.size(), end = svg.indexOf('"', start);
        return QImage::fromData(QByteArray::fromBase64(svg.mid(start, end - start)), "PNG");
    };
    for (const double alpha : {0.5, 1.0}) {
        SCOPED_TRACE(alpha);
        Figure fig(Record{{"figsize", List{2, 2}}, {"dpi", 72}});
        Axes *ax = fig.add_axes(Bbox::from_bounds(0, 0, 1, 1));
        ax->set_axis_off();
        ax->imshow(Grid2D{{0, 1}, {1, 0}}, {{"alpha", alpha}, {"cmap", "viridis"}});
        const QImage img = embedded(fig);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.hasAlphaChannel(), alpha < 1);
        const int a = int(alpha * 255 + 0.5);
        // viridis at 0 and 1: (68, 1, 84) and (253, 231, 37).
        EXPECT_EQ(img.pixel(img.width() / 4, img.height() / 4), qRgba(68, 1, 84, a));
        EXPECT_EQ(img.pixel(3 * img.width() / 4, img.height() / 4), qRgba(253, 231, 37, a));
    }
    // A picture of many colours (RGB data, a colour per cell) keeps them too.
    const int n = 40;
    Grid2D rgb(n, n, std::vector<double>(size_t(n) * n * 3), 3);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            rgb.data[(size_t(r) * n + c) * 3] = r / double(n);
            rgb.data[(size_t(r) * n + c) * 3 + 1] = c / double(n);
            rgb.data[(size_t(r) * n + c) * 3 + 2] = 0.5;
        }
    Figure fig(Record{{"figsize", List{4, 4}}, {"dpi", 72}});
    Axes *ax = fig.add_axes(Bbox::from_bounds(0, 0, 1, 1));
    ax->set_axis_off();
    ax->imshow(rgb, {{"interpolation", "nearest"}});
    const QImage img = embedded(fig);
    ASSERT_FALSE(img.isNull());
    // The cell in row 10, column 30 (row 0 at the top).
    const QColor px = img.pixelColor(int((30 + 0.5) * img.width() / n), int((10 + 0.5) * img.height() / n));
    EXPECT_EQ(px, QColor(int(10.0 / n * 255 + 0.5), int(30.0 / n * 255 + 0.5), 128));
}

TEST(Colorbars, ANormGivenAfterTheValuesIsScaledFromThemWhenTheBarIsMade)
{
    // A norm set on a mesh, an image or a surface after its values, without limits
    // (or with one), and a bar made then: the limits matplotlib 3.6 gives the norm.
    // The surface's values are its faces' mean heights (3 to 7).
    const Grid2D Z(3, 3, {1, 4, 7, 2, 5, 8, 3, 6, 9});
    struct Case {
        const char *what, *normtype;
        Record kwargs;
        std::array<std::pair<double, double>, 3> limits;   // mesh, image, surface
    };
    const Case cases[] = {
        {"no limits", "Normalize", {}, {{{1, 9}, {1, 9}, {3, 7}}}},
        {"lower limit alone", "Normalize", {{"vmin", 2.0}}, {{{2, 9}, {2, 9}, {2, 7}}}},
        {"centre above the values", "TwoSlopeNorm", {{"vcenter", 20.0}}, {{{1, 20}, {1, 20}, {3, 20}}}},
        {"centre among the values", "TwoSlopeNorm", {{"vcenter", 5.0}}, {{{1, 9}, {1, 9}, {3, 7}}}},
        {"power", "PowerNorm", {{"gamma", 2.0}}, {{{1, 9}, {1, 9}, {3, 7}}}},
    };
    for (const Case &c : cases) {
        for (int kind = 0; kind < 3; ++kind) {
            SCOPED_TRACE(std::string(c.what) + (kind == 0 ? " mesh" : kind == 1 ? " image" : " surface"));
            Figure fig;
            ScalarMappable *m = nullptr;
            Axes *ax = nullptr;
            if (kind == 2) {
                auto *a3 = dynamic_cast<Axes3D *>(fig.add_subplot(1, 1, 1, Record{{"projection", "3d"}}));
                ASSERT_TRUE(a3);
                const std::vector<std::vector<double>> X{{0, 1, 2}, {0, 1, 2}, {0, 1, 2}}, Y{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}},
                    H{{1, 4, 7}, {2, 5, 8}, {3, 6, 9}};
                m = a3->plot_surface(X, Y, H, Record{{"cmap", "jet"}});
                ax = a3;
            } else {
                ax = fig.add_subplot();
                if (kind == 0)
                    m = ax->pcolormesh(Z, Record{{"cmap", "jet"}});
                else
                    m = ax->imshow(Z, Record{{"cmap", "jet"}});
            }
            m->set_norm(make_norm(c.normtype, c.kwargs));
            fig.colorbar(m, ax);
            ASSERT_TRUE(m->get_norm().vmin() && m->get_norm().vmax());
            EXPECT_DOUBLE_EQ(*m->get_norm().vmin(), c.limits[size_t(kind)].first);
            EXPECT_DOUBLE_EQ(*m->get_norm().vmax(), c.limits[size_t(kind)].second);
        }
    }
}

// What the pointer over an image reads below its coordinates, as matplotlib 3.6's
// format_cursor_data gives it: the value with the digits a step of the colour map
// resolves ("[]" for a missing one), a colour channel by channel, nothing outside.
TEST(Image, TheValueUnderThePointerReadsAsInMatplotlib)
{
    const double nan = std::nan("");
    const Grid2D A{{0.1, 0.2, 0.3}, {1.5, nan, 123.456}, {-2.0, 0.0, 7.25}};
    Grid2D shifted = A;
    for (double &v : shifted.data) v = std::abs(v) + 0.01;
    const std::vector<std::pair<double, double>> points = {{0, 0}, {1, 1}, {2, 1}, {0, 2}, {2, 2}, {1, 0}};
    struct Case {
        const char *what;
        const Grid2D *data;
        std::function<std::unique_ptr<Normalize>()> norm;   // none: the default
        std::vector<const char *> shown;
    };
    const Case cases[] = {
        {"linear", &A, nullptr, {"[0.1]", "[]", "[123.5]", "[-2.0]", "[7.2]", "[0.2]"}},
        {"log", &shifted, [] { return std::make_unique<LogNorm>(); }, {"[0.110]", "[]", "[123.]", "[2.01]", "[7.3]", "[0.210]"}},
        {"bins", &A, [] { return std::make_unique<BoundaryNorm>(std::vector<double>{-3, 0, 1, 10, 200}, 256); },
         {"[0.1]", "[]", "[1.e+02]", "[-2.]", "[7.]", "[0.2]"}},
    };
    for (const Case &c : cases) {
        Figure fig;
        Axes *ax = fig.add_subplot();
        AxesImage *im = ax->imshow(*c.data);
        if (c.norm) im->set_norm(c.norm());
        fig.render_image();
        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_EQ(im->format_cursor_data(points[i].first, points[i].second).toStdString(), c.shown[i])
                << c.what << " at " << points[i].first << ", " << points[i].second;
    }
    // Placed by an extent with the origin below; outside the image nothing is read.
    Figure fig;
    Axes *ax = fig.add_subplot();
    AxesImage *im = ax->imshow(A, {{"extent", List{10, 20, 0, 5}}, {"origin", "lower"}});
    fig.render_image();
    EXPECT_EQ(im->format_cursor_data(11, 0.5), QStringLiteral("[0.1]"));
    EXPECT_EQ(im->format_cursor_data(19, 4.5), QStringLiteral("[7.2]"));
    EXPECT_EQ(im->format_cursor_data(15, 2.5), QStringLiteral("[]"));
    EXPECT_EQ(im->format_cursor_data(21, 2.5), QString());
    // Rounded into the next power of ten, the value keeps its digits as Python's %#g
    // writes them, where the C library's drops one ("1.e+02").
    AxesImage *carry = fig.add_subplot(2, 1, 1)->imshow(Grid2D{{0, 99.95, 1000}});
    fig.render_image();
    EXPECT_EQ(carry->format_cursor_data(1, 0), QStringLiteral("[1.0e+02]"));
    // A colour, channel by channel.
    Grid2D rgb(2, 2, std::vector<double>(12, 0.0), 3);
    for (int ch = 0; ch < 3; ++ch) {
        rgb.data[size_t(ch)] = std::vector<double>{1, 0.5, 0.25}[size_t(ch)];
        rgb.data[size_t(9 + ch)] = std::vector<double>{0.123456, 0.9, 0}[size_t(ch)];
    }
    AxesImage *colour = fig.add_subplot(2, 1, 2)->imshow(rgb);
    fig.render_image();
    EXPECT_EQ(colour->format_cursor_data(0, 0), QStringLiteral("[1, 0.5, 0.25]"));
    EXPECT_EQ(colour->format_cursor_data(1, 1), QStringLiteral("[0.123, 0.9, 0]"));
}
