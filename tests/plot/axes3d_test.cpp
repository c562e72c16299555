// 3-D and polar axes: the projection of points for several views, limits, the
// polygons and colours of surfaces and wireframes, against matplotlib 3.6
// (tests/plot/axes3d_reference.py); rendering of every output format, depth
// order, and rotation by dragging on the canvas.
#include "plot/axes3d.h"
#include "plot/colorbar.h"
#include "plot/figure.h"
#include "plot/figurecanvas.h"
#include "plot/polar.h"
#include "plot/render.h"
#include "plot/ticker.h"

#include "core/errors.h"
#include "testutil.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <tuple>

#ifdef __linux__
#include <sched.h>
#endif

using namespace velmora;
using namespace velmora::plot;

namespace {

struct Grid {
    std::vector<std::vector<double>> X, Y, Z;
};

Grid grid(int nx = 20, int ny = 15)
{
    Grid g;
    for (int i = 0; i < ny; ++i) {
        std::vector<double> xr, yr, zr;
        const double y = -1 + 4.0 * i / (ny - 1);
        for (int j = 0; j < nx; ++j) {
            const double x = -2 + 4.0 * j / (nx - 1);
            xr.push_back(x);
            yr.push_back(y);
            zr.push_back(std::sin(x) * std::cos(y));
        }
        g.X.push_back(xr);
        g.Y.push_back(yr);
        g.Z.push_back(zr);
    }
    return g;
}

Axes3D *axes3d(Figure &fig, const Record &kw = {})
{
    Record k = kw;
    k.insert(QStringLiteral("projection"), QStringLiteral("3d"));
    auto *ax = dynamic_cast<Axes3D *>(fig.add_subplot(1, 1, 1, k));
    EXPECT_NE(ax, nullptr);
    return ax;
}

QImage render(Figure &fig)
{
    return QImage::fromData(fig.print_to_bytes(QStringLiteral("png")), "PNG");
}

} // namespace

TEST(Axes3D, ProjectionMatchesMatplotlibForSeveralViews)
{
    struct Case {
        Record kw;
        double z0, z1;
        double d[3][2];
        double depth0;
    };
    const Case cases[] = {
        {{}, -0.9899596094893929, 0.9899596094893929,
         {{306.533166215075, 219.67832539750842}, {475.5039405634563, 336.97971938777386}, {190.41862168796212, 185.8291892104591}},
         -1.0198675497167657},
        {{{"elev", 60}, {"azim", 30}}, -0.9899596094893929, 0.9899596094893929,
         {{288.3448313875655, 264.91947619810907}, {373.9723664340198, 156.80148834572097}, {296.96108523682267, 338.5464370039961}},
         -0.9935483870816236},
        {{{"elev", -20}, {"azim", 135}, {"roll", 15}}, -0.9899596094893929, 0.9899596094893929,
         {{371.02910932077316, 240.0138515887515}, {172.563493009987, 282.5206056418648}, {486.4193684637152, 241.32032026470642}},
         -0.9830340320121645},
        {{{"proj_type", "ortho"}}, -1.0889555704383322, 1.0889555704383322,
         {{307.04864858732304, 220.12474622707825}, {474.76588007920236, 329.68157302213865}, {191.2233091099863, 189.5542300169419}},
         0.9805194804734366},
    };
    const Grid g = grid();
    const double pts[3][3] = {{0, 0, 0}, {2, 3, 1}, {-2, -1, -0.5}};
    for (const Case &c : cases) {
        Figure fig;
        Axes3D *ax = axes3d(fig, c.kw);
        Poly3DCollection *s = ax->plot_surface(g.X, g.Y, g.Z, {{"cmap", "viridis"}});
        render(fig);
        EXPECT_EQ(s->get_polys().size(), 266u);
        EXPECT_NEAR(ax->get_xlim().first, -2.2, 1e-12);
        EXPECT_NEAR(ax->get_ylim().second, 3.2, 1e-12);
        EXPECT_NEAR(ax->get_zlim().first, c.z0, 1e-12);
        EXPECT_NEAR(ax->get_zlim().second, c.z1, 1e-12);
        const Bbox b = ax->bbox();
        EXPECT_NEAR(b.x0, 143.2, 1e-9);
        EXPECT_NEAR(b.width(), 369.6, 1e-9);
        EXPECT_NEAR(b.height(), 369.6, 1e-9);
        for (int k = 0; k < 3; ++k) {
            const Proj3 p = ax->project(pts[k][0], pts[k][1], pts[k][2]);
            const Point d = ax->window_to_display(p.x, p.y);
            EXPECT_NEAR(d.x, c.d[k][0], 1e-9) << k;
            EXPECT_NEAR(d.y, c.d[k][1], 1e-9) << k;
            if (k == 0) {
                EXPECT_NEAR(p.z, c.depth0, 1e-12);
            }
        }
    }
}

TEST(Axes3D, LimitsStridesShadingAndWireframes)
{
    Figure fig;
    Axes3D *ax = axes3d(fig);
    std::vector<double> t, cx, sy;
    for (int i = 0; i < 30; ++i) {
        t.push_back(4.0 * i / 29);
        cx.push_back(std::cos(t.back()));
        sy.push_back(std::sin(t.back()));
    }
    Line3D *line = ax->plot3D(cx, sy, t);
    ax->scatter3D({0, 1}, {0, 1}, {5, 6});
    EXPECT_EQ(to_rgba(line->get_color()), to_rgba(QStringLiteral("C0")));
    EXPECT_NEAR(ax->get_xlim().first, -1.0995013195918741, 1e-12);
    EXPECT_NEAR(ax->get_xlim().second, 1.0999762533138988, 1e-12);
    EXPECT_NEAR(ax->get_ylim().first, -0.8446426200733248, 1e-12);
    EXPECT_NEAR(ax->get_zlim().first, -0.3, 1e-12);
    EXPECT_NEAR(ax->get_zlim().second, 6.3, 1e-12);

    Figure f2;
    Axes3D *a2 = axes3d(f2);
    const Grid g = grid();
    Poly3DCollection *s = a2->plot_surface(g.X, g.Y, g.Z, {{"rstride", 3}, {"cstride", 4}, {"color", "C1"}});
    EXPECT_EQ(s->get_polys().size(), 25u);
    const double shaded[3][3] = {{0.6330938054886307, 0.31530554234139646, 0.03475809128172874},
                                 {0.7520288391486909, 0.37453985322307354, 0.0412878578356144},
                                 {0.8736178977658942, 0.4350959726128179, 0.04796333556361772}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(s->face_colors()[size_t(i)].r, shaded[i][0], 1e-9);
        EXPECT_NEAR(s->face_colors()[size_t(i)].g, shaded[i][1], 1e-9);
        EXPECT_NEAR(s->face_colors()[size_t(i)].b, shaded[i][2], 1e-9);
    }
    Line3DCollection *w = a2->plot_wireframe(g.X, g.Y, g.Z, {{"rstride", 5}, {"cstride", 5}});
    EXPECT_EQ(w->get_lines3d().size(), 9u);
    // margins(0) on 3-D axes: the limits are the data's on all three axes.
    a2->margins(0.0);
    EXPECT_DOUBLE_EQ(a2->get_xlim().first, -2.0);
    EXPECT_DOUBLE_EQ(a2->get_ylim().second, 3.0);
    EXPECT_NEAR(a2->get_zlim().second, 0.9899596094893929, 1e-12);
    a2->margins(0.1, 0.0, 0.5);
    EXPECT_DOUBLE_EQ(a2->get_xlim().first, -2.4);
    EXPECT_THROW(a2->plot_surface(g.X, g.Y, g.Z, {{"rstride", 2}, {"rcount", 3}}), ValueError);
    EXPECT_THROW(a2->plot_surface(g.X, {{1.0}}, g.Z), ValueError);
    EXPECT_THROW(a2->plot3D({1, 2}, {1}, {1, 2}), ValueError);
    EXPECT_THROW(axes3d(f2, {{"proj_type", "fisheye"}}), ValueError);
    EXPECT_THROW(f2.add_subplot(1, 1, 1, {{"projection", "hammer"}}), NotImplementedError);
}

TEST(Axes3D, AGridOfOneRowOrOneColumnIsSpreadOverTheHeights)
{
    // x along the columns as one row, y down the rows as one column: the same faces,
    // lines, limits and pixels as with the full grids; a row or column that does not
    // fit, or one value for the whole grid, is refused.
    Grid g = grid(20, 15);
    g.Z[3][4] = std::nan("");
    std::vector<std::vector<double>> xrow{g.X[0]}, ycol;
    for (const auto &r : g.Y)
        ycol.push_back({r[0]});
    const auto draw = [](const std::vector<std::vector<double>> &X, const std::vector<std::vector<double>> &Y,
                         const std::vector<std::vector<double>> &Z) {
        auto fig = std::make_unique<Figure>(Record{{"figsize", List{4, 3}}, {"dpi", 100}});
        Axes3D *ax = axes3d(*fig);
        Poly3DCollection *s = ax->plot_surface(X, Y, Z, {{"rstride", 2}, {"cstride", 3}, {"cmap", "jet"}});
        Line3DCollection *w = ax->plot_wireframe(X, Y, Z, {{"rstride", 4}, {"cstride", 5}});
        return std::make_tuple(std::move(fig), ax, s, w);
    };
    const auto [fullFig, fullAx, fullSurf, fullWire] = draw(g.X, g.Y, g.Z);
    const auto [spreadFig, spreadAx, spreadSurf, spreadWire] = draw(xrow, ycol, g.Z);
    EXPECT_EQ(spreadSurf->get_polys(), fullSurf->get_polys());
    EXPECT_EQ(spreadWire->get_lines3d(), fullWire->get_lines3d());
    EXPECT_EQ(spreadAx->get_xlim(), fullAx->get_xlim());
    EXPECT_EQ(spreadAx->get_ylim(), fullAx->get_ylim());
    EXPECT_EQ(spreadAx->get_zlim(), fullAx->get_zlim());
    EXPECT_EQ(spreadFig->render_image(), fullFig->render_image());
    // The other way round: x as one column is a grid of x constant along each row.
    const auto [turnedFig, turnedAx, turnedSurf, turnedWire] = draw(ycol, xrow, g.Z);
    EXPECT_EQ(turnedAx->get_xlim(), fullAx->get_ylim());
    EXPECT_EQ(turnedAx->get_ylim(), fullAx->get_xlim());

    Figure fig;
    Axes3D *ax = axes3d(fig);
    std::vector<std::vector<double>> shortRow{std::vector<double>(g.X[0].begin(), g.X[0].end() - 1)};
    std::vector<std::vector<double>> shortCol(ycol.begin(), ycol.end() - 1);
    EXPECT_THROW(ax->plot_surface(shortRow, ycol, g.Z), ValueError);
    EXPECT_THROW(ax->plot_surface(xrow, shortCol, g.Z), ValueError);
    EXPECT_THROW(ax->plot_wireframe(shortRow, ycol, g.Z), ValueError);
    EXPECT_THROW(ax->plot_surface({{1.0}}, ycol, g.Z), ValueError);
    EXPECT_THROW(ax->plot_surface(xrow, {{1.0, 2.0}, {3.0}}, g.Z), ValueError);
}

TEST(Axes3D, SurfaceDrawsFarFacesFirst)
{
    // Two parallel squares, one above the other; from above (elev 90) the upper
    // one must cover the lower one whatever order they were given in.
    Figure fig({{"figsize", List{3, 3}}, {"dpi", 100}});
    Axes3D *ax = axes3d(fig, {{"elev", 89}, {"azim", -90}});
    ax->set_axis3d(false);
    const std::vector<std::vector<double>> X{{0, 1}, {0, 1}}, Y{{0, 0}, {1, 1}};
    ax->plot_surface(X, Y, {{1, 1}, {1, 1}}, {{"color", "red"}, {"shade", false}});
    ax->plot_surface(X, Y, {{0, 0}, {0, 0}}, {{"color", "blue"}, {"shade", false}});
    ax->set_zlim(-0.5, 1.5);
    const QImage img = render(fig);
    const Point c = ax->window_to_display(ax->project(0.5, 0.5, 1).x, ax->project(0.5, 0.5, 1).y);
    const QColor px = img.pixelColor(int(c.x), img.height() - 1 - int(c.y));
    EXPECT_GT(px.red(), 200);
    EXPECT_LT(px.blue(), 60);
}

TEST(Axes3D, EveryOutputFormatAndLabels)
{
    Figure fig;
    Axes3D *ax = axes3d(fig);
    const Grid g = grid(12, 10);
    ax->plot_surface(g.X, g.Y, g.Z, {{"cmap", "viridis"}});
    ax->set_xlabel("X");
    ax->set_ylabel("Y");
    ax->set_zlabel("Height");
    EXPECT_EQ(ax->get_zlabel(), QStringLiteral("Height"));
    const QByteArray svg = fig.print_to_bytes(QStringLiteral("svg"));
    EXPECT_TRUE(svg.contains("Height"));
    EXPECT_TRUE(svg.contains("<path"));
    for (const char *fmt : {"png", "jpg", "tiff", "webp", "pdf", "eps", "ps"})
        EXPECT_GT(fig.print_to_bytes(QString::fromLatin1(fmt)).size(), 1000) << fmt;
    // The panes are light grey and the figure background white: the image has both.
    const QImage img = render(fig);
    const QColor corner = img.pixelColor(5, 5);
    EXPECT_EQ(corner, QColor(Qt::white));
}

TEST(Axes3D, TheZAxisHoldsTicksLabelAndSide)
{
    Figure fig;
    Axes3D *ax = axes3d(fig);
    ax->plot3D({0, 1}, {0, 1}, {0, 4});
    ASSERT_TRUE(ax->zaxis);
    EXPECT_EQ(ax->zaxis->class_name(), QStringLiteral("ZAxis"));
    EXPECT_EQ(ax->zaxis->get_view_interval(), ax->get_zlim());
    // The labels the z axis gives are those the drawing shows.
    ax->set_zticks({1, 2, 3}, QStringList{"a", "b", "c"});
    QStringList texts;
    for (Text *t : ax->get_zticklabels()) texts << t->get_text();
    EXPECT_EQ(texts, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(ax->get_zticks(), (std::vector<double>{1, 2, 3}));
    ax->set_zlabel("Depth", {}, 12.0);
    EXPECT_EQ(ax->zlabel_text(), ax->zaxis->get_label());
    EXPECT_EQ(ax->zaxis->labelpad, 12.0);
    EXPECT_TRUE(fig.print_to_bytes(QStringLiteral("svg")).contains("Depth"));
    EXPECT_EQ(ax->zaxis->get_ticks_position(), QStringLiteral("default"));
    ax->zaxis->set_ticks_position("upper");
    EXPECT_EQ(ax->zaxis->get_ticks_position(), QStringLiteral("upper"));
    EXPECT_THROW(ax->zaxis->set_ticks_position("left"), ValueError);
    EXPECT_EQ(ax->zaxis->get_ticks_position(), QStringLiteral("upper"));
}

namespace {

std::array<Axis *, 3> axes_of(Axes3D *ax)
{
    return {ax->xaxis.get(), ax->yaxis.get(), ax->zaxis.get()};
}

} // namespace

TEST(Axes3D, OffsetTextsStandWhereMatplotlibPutsThem)
{
    // Tick labels shortened by an offset (1e7 + 1 .. 1e7 + 5) name their values only
    // with the offset text beside them, drawn for each axis beyond the end of its line,
    // turned along it and aligned as mplot3d does for every side the view shows.
    struct Placed {
        double x, y;
        const char *ha;
        double rotation;
    };
    struct View {
        double elev, azim, roll;
        const char *proj;
        Placed axes[3];
    };
    const View views[] = {
        {30, -60, 0, "persp",
         {{148.24860124225114, 96.4781219047309, "left", -18.08703778133338},
          {524.9268444570616, 152.14180365312072, "right", 45.7421118619672},
          {553.3045748534951, 349.09247185152003, "right", 87.37809158287979}}},
        {60, 30, 0, "persp",
         {{521.627329956859, 203.31547624954635, "right", 58.16968118040131},
          {154.87254900694975, 116.14095372558498, "left", -27.633209781877895},
          {99.4548283737866, 235.5160346071518, "left", -81.62332301160018}}},
        {-20, 135, 15, "persp",
         {{110.49295221177005, 310.9517717269404, "left", 37.442007468159886},
          {491.5080808497786, 413.0444677463193, "right", -7.442007455555881},
          {579.4989567127859, 220.5329392128421, "right", -73.24507574419056}}},
        {30, -60, 0, "ortho",
         {{149.09830836476505, 97.15015925346194, "left", -16.102113759228587},
          {532.5933862099776, 148.5287574815589, "right", 40.893394670668584},
          {554.0434077241936, 349.44962386424476, "right", 90.0}}},
        {0, 50, 0, "persp",
         {{532.86105313125, 118.27324418090811, "right", 2.325833508198855},
          {131.29024685604108, 120.44052297269268, "left", -3.3555724860061673},
          {107.27233827495635, 330.902170629327, "right", 90.0}}},
        {60, 70, 0, "persp",
         {{496.0543545909806, 89.2409128201667, "right", 18.219238293272326},
          {152.31749743321427, 231.498345595831, "right", -69.17583264347002},
          {122.54672116926983, 372.82941540776585, "left", -82.96725237367406}}},
        {40, 90, 0, "persp",
         {{454.7129650165292, 40.97177653428429, "right", 0.0},
          {183.80399141871834, 227.35387763755608, "right", 86.20507831071467},
          {176.39834617033588, 409.37048198640537, "right", -87.34651146205164}}},
        {-80, 10, 0, "persp",
         {{501.61306616451225, 180.22281135118703, "left", -80.42895388063914},
          {194.40305482287675, 393.0838250761568, "left", 9.961898034755308},
          {134.54562789923193, 363.043598268573, "left", 61.55631267758872}}},
        {60, -10, 0, "persp",
         {{165.52515336381168, 257.85681560706365, "right", -80.46759798987364},
          {475.6536990039407, 64.96416680860207, "right", 9.047330214737144},
          {534.893014579398, 168.1931893343583, "right", 82.46911093037022}}},
        {-80, -90, 0, "persp",
         {{219.2792768229699, 415.1344333307358, "left", 0.0},
          {484.20450462494125, 152.8533409703489, "left", 89.42474093256345},
          {499.8010088836733, 62.3574598357084, "right", -75.88826927206753}}},
        {-80, 110, 0, "persp",
         {{173.88052544689214, 367.1203314274702, "left", 19.93732323820521},
          {514.0106754688895, 210.2197873273086, "left", -70.28146243100076},
          {548.0469357159118, 127.77897161979935, "right", -70.24652874379092}}},
        {-80, -130, 0, "persp",
         {{517.8136003482045, 306.88747298128504, "right", -39.97203330050047},
          {143.70609795461633, 274.5171433583605, "left", 50.0429510212453},
          {94.96669134284534, 205.91579216246848, "left", 65.47235717633959}}},
    };
    const double lo = 1e7 + 1, hi = 1e7 + 5;
    for (const View &v : views) {
        SCOPED_TRACE(testing::Message() << v.elev << " " << v.azim << " " << v.roll << " " << v.proj);
        Figure fig({{"figsize", List{6.4, 4.8}}, {"dpi", 100}});
        Axes3D *ax = axes3d(fig, {{"elev", v.elev}, {"azim", v.azim}, {"roll", v.roll}, {"proj_type", v.proj}});
        ax->plot3D({lo, hi}, {lo, hi}, {lo, hi});
        render(fig);
        const auto axes = axes_of(ax);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const Text *o = axes[size_t(i)]->get_offset_text();
            EXPECT_EQ(o->get_text(), QStringLiteral("+1e7"));
            EXPECT_NEAR(o->get_position().x, v.axes[i].x, 1e-6);
            EXPECT_NEAR(o->get_position().y, v.axes[i].y, 1e-6);
            EXPECT_EQ(o->get_ha(), QLatin1String(v.axes[i].ha));
            EXPECT_EQ(o->get_va(), QStringLiteral("center"));
            EXPECT_EQ(o->get_rotation_mode(), QStringLiteral("anchor"));
            EXPECT_NEAR(std::remainder(o->get_rotation() - v.axes[i].rotation, 360.0), 0.0, 1e-6);
        }
    }
}

TEST(Axes3D, OffsetTextsFollowTheFormatterAndTheFigureRc)
{
    struct Case {
        const char *name;
        double lo, hi;
        std::function<void(Figure &)> setup;
        QString offset;      // on each of the three axes, as matplotlib writes it
        QString tickLabel;   // the first z tick label
    };
    const Case cases[] = {
        {"offset", 1e7 + 1, 1e7 + 5, {}, QStringLiteral("+1e7"), QStringLiteral("1.0")},
        {"small", 1e-9, 5e-9, {}, QStringLiteral("1e\u22129"), QStringLiteral("1.0")},
        {"large", 3e8, 7e8, {}, QStringLiteral("1e8"), QStringLiteral("3.0")},
        {"no offset", 1e7 + 1, 1e7 + 5, [](Figure &f) { f.rcParams().set("axes.formatter.useoffset", false); },
         QStringLiteral("1e7"), QStringLiteral("1.00000010")},
        {"math text", 1e7 + 1, 1e7 + 5, [](Figure &f) { f.rcParams().set("axes.formatter.use_mathtext", true); },
         QStringLiteral("$\\mathdefault{+10^{7}}$"), QStringLiteral("$\\mathdefault{1.0}$")},
        {"plain", 1, 5, {}, QString(), QStringLiteral("1.0")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Figure fig({{"figsize", List{6.4, 4.8}}, {"dpi", 100}});
        if (c.setup)
            c.setup(fig);
        Axes3D *ax = axes3d(fig);
        ax->plot3D({c.lo, c.hi}, {c.lo, c.hi}, {c.lo, c.hi});
        const QByteArray svg = fig.print_to_bytes(QStringLiteral("svg"));
        for (Axis *a : axes_of(ax))
            EXPECT_EQ(a->get_offset_text()->get_text(), c.offset) << a->axis_name();
        QStringList z;
        for (Text *t : ax->get_zticklabels())
            z << t->get_text();
        EXPECT_TRUE(z.contains(c.tickLabel)) << z.join(QLatin1Char(' ')).toStdString();
        if (!c.offset.isEmpty() && !c.offset.startsWith(QLatin1Char('$'))) {
            EXPECT_TRUE(svg.contains(c.offset.toUtf8()));
        }
        // The offset texts count in the bounds of the axes.
        render(fig);
        const Bbox tight = ax->get_tightbbox();
        for (Axis *a : axes_of(ax)) {
            if (c.offset.isEmpty())
                break;
            const Bbox b = a->get_offset_text()->window_extent(100);
            EXPECT_TRUE(tight.x0 <= b.x0 + 0.5 && tight.y0 <= b.y0 + 0.5 && tight.x1 >= b.x1 - 0.5 &&
                        tight.y1 >= b.y1 - 0.5)
                << a->axis_name();
        }
    }

    // A formatter without an offset writes none; a hidden offset text is not drawn.
    Figure fig({{"figsize", List{6.4, 4.8}}, {"dpi", 100}});
    Axes3D *ax = axes3d(fig);
    ax->plot3D({1e7 + 1, 1e7 + 5}, {1e7 + 1, 1e7 + 5}, {1e7 + 1, 1e7 + 5});
    ax->zaxis->set_major_formatter(std::make_unique<StrMethodFormatter>("{x:.0f}"));
    ax->xaxis->get_offset_text()->set_visible(false);
    const QByteArray svg = fig.print_to_bytes(QStringLiteral("svg"));
    EXPECT_EQ(ax->zaxis->get_offset_text()->get_text(), QString());
    EXPECT_EQ(svg.count("+1e7"), 1);   // the y axis' alone
}

TEST(Axes3D, ClearResetsTheZRange)
{
    Figure fig;
    Axes3D *ax = axes3d(fig);
    ax->plot3D({0, 1}, {0, 1}, {10, 20});
    ax->set_zlabel("Old");
    ax->set_zticks({12, 14});
    Axes *base = ax;
    base->cla();   // through the 2-D interface, as a figure window clears its axes
    ax->plot3D({0, 1}, {0, 1}, {0, 1});
    // Only the new data counts: nothing of 10 to 20 is left in the z range.
    EXPECT_EQ(ax->get_zlim(), std::make_pair(0.0, 1.0));
    EXPECT_EQ(ax->get_zlabel(), QString());
    EXPECT_EQ(ax->zaxis->get_major_locator()->class_name(), QStringLiteral("AutoLocator"));
    // The 2-D axes of the cleared axes stay hidden.
    EXPECT_FALSE(ax->xaxis->get_visible());
    EXPECT_FALSE(ax->yaxis->get_visible());
    EXPECT_EQ(ax->elev(), 30.0);
}

TEST(Axes3D, ColourBarOfASurface)
{
    Figure fig;
    Axes3D *ax = axes3d(fig);
    const Grid g = grid();
    Poly3DCollection *surf = ax->plot_surface(g.X, g.Y, g.Z, {{"cmap", "viridis"}});
    Colorbar *cb = fig.colorbar(surf, ax, {{"shrink", 0.5}, {"aspect", 10}});
    ASSERT_NE(cb, nullptr);
    const QImage img = render(fig);
    EXPECT_EQ(cb->get_ticks(), (std::vector<double>{-1.0, -0.5, 0.0, 0.5, 1.0}));
    const auto clim = surf->get_clim();
    EXPECT_NEAR(clim.first.value_or(kNaN), -0.9796967254817479, 1e-12);
    EXPECT_NEAR(clim.second.value_or(kNaN), 0.9796967254817479, 1e-12);
    const double axPos[4] = {0.1675000000000001, 0.10999999999999999, 0.5775, 0.77};
    const double caxPos[4] = {0.7837500000000002, 0.3025, 0.028874999999999984, 0.385};
    const Bbox a = ax->get_position(), c = cb->ax()->get_position();
    const double got[8] = {a.x0, a.y0, a.width(), a.height(), c.x0, c.y0, c.width(), c.height()};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(got[i], axPos[i], 1e-9) << i;
        EXPECT_NEAR(got[4 + i], caxPos[i], 1e-9) << i;
    }
    EXPECT_NEAR(ax->get_zlim().second, 0.9899596094893929, 1e-12);
    // The bar shows the surface's colour map: its low end dark violet, its high end yellow.
    const double W = img.width(), H = img.height();
    const QColor low = img.pixelColor(int((c.x0 + c.width() / 2) * W), int((1 - c.y0 - 0.02 * c.height()) * H));
    const QColor high = img.pixelColor(int((c.x0 + c.width() / 2) * W), int((1 - c.y1 + 0.02 * c.height()) * H));
    EXPECT_LT(low.red(), 90);
    EXPECT_GT(low.blue(), 60);
    EXPECT_GT(high.red(), 200);
    EXPECT_GT(high.green(), 200);
    EXPECT_LT(high.blue(), 80);
    EXPECT_TRUE(fig.print_to_bytes(QStringLiteral("svg")).contains("0.5"));
}

TEST(Axes3D, DraggingOnTheCanvasRotates)
{
    Figure fig;
    Axes3D *ax = axes3d(fig);
    ax->plot3D({0, 1}, {0, 1}, {0, 1});
    FigureCanvas canvas(&fig);
    canvas.resize(640, 480);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    const QPoint start(320, 240);
    QTest::mousePress(&canvas, Qt::LeftButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(92, 0)), QPointF(start + QPoint(92, 0)), Qt::LeftButton,
                     Qt::LeftButton, {});
    QCoreApplication::sendEvent(&canvas, &move);
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, start + QPoint(92, 0));
    // A quarter of the axes width is 45 degrees of azimuth; elevation unchanged.
    EXPECT_NEAR(ax->azim(), -60 - 45.0 * 92 / 92.4, 1.0);
    EXPECT_NEAR(ax->elev(), 30, 1e-9);
    // The read-out of 3-D axes gives the view.
    const Axes *base = ax;
    EXPECT_TRUE(base->format_coord(0, 0).startsWith(QStringLiteral("azimuth=")));
}

TEST(PolarAxes, TransformLimitsAndDirections)
{
    Figure fig;
    auto *ax = dynamic_cast<PolarAxes *>(fig.add_subplot(1, 1, 1, {{"projection", "polar"}}));
    ASSERT_NE(ax, nullptr);
    ax->plot({0, M_PI / 2, M_PI}, {1, 2, 3.5});
    render(fig);
    EXPECT_DOUBLE_EQ(ax->get_ylim().first, 0.0);
    EXPECT_DOUBLE_EQ(ax->get_ylim().second, 3.625);
    Point d = ax->polar_to_display(M_PI / 2, 2);
    EXPECT_NEAR(d.x, 328.0, 1e-9);
    EXPECT_NEAR(d.y, 339.55862068965513, 1e-9);
    d = ax->polar_to_display(M_PI, 3.5);
    EXPECT_NEAR(d.x, 149.57241379310346, 1e-9);
    EXPECT_NEAR(d.y, 237.6, 1e-9);
    std::vector<double> rt = ax->r_ticks();
    EXPECT_EQ(rt, (std::vector<double>{0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5}));
    ax->set_theta_zero_location(QStringLiteral("N"));
    ax->set_theta_direction(-1);
    d = ax->polar_to_display(M_PI / 2, 2);
    EXPECT_NEAR(d.x, 429.95862068965516, 1e-9);
    EXPECT_NEAR(d.y, 237.6, 1e-9);
    d = ax->polar_to_display(0.25, 1);
    EXPECT_NEAR(d.x, 340.6124832193754, 1e-9);
    EXPECT_NEAR(d.y, 286.9944870433454, 1e-9);
    // Back from display to (theta, r).
    const Point back = ax->transData()->inverted()->transform(d);
    EXPECT_NEAR(back.x, 0.25, 1e-12);
    EXPECT_NEAR(back.y, 1.0, 1e-12);
    ax->set_rlim(0.5, 2);
    EXPECT_EQ(ax->get_rmin(), 0.5);
    EXPECT_THROW(ax->set_theta_zero_location(QStringLiteral("up")), ValueError);
    EXPECT_THROW(ax->set_theta_direction(2), ValueError);
    EXPECT_THROW(ax->set_thetagrids({0, 90}, QStringList{"a"}), ValueError);
    EXPECT_NE(fig.add_subplot(2, 2, 4, {{"polar", true}})->class_name(), QStringLiteral("Axes"));
    EXPECT_GT(fig.print_to_bytes(QStringLiteral("svg")).size(), 1000);
}

TEST(PolarAxes, TheLineIsDrawnWhereItsPointsAre)
{
    Figure fig({{"figsize", List{4, 4}}, {"dpi", 100}});
    auto *ax = dynamic_cast<PolarAxes *>(fig.add_subplot(1, 1, 1, {{"projection", "polar"}}));
    ax->plot({M_PI / 4, M_PI / 4}, {0, 1}, {}, {{"color", "red"}, {"lw", 4}});
    ax->set_rmax(1);
    const QImage img = render(fig);
    const Point d = ax->polar_to_display(M_PI / 4, 0.5);
    const QColor px = img.pixelColor(int(std::lround(d.x)), img.height() - int(std::lround(d.y)));
    EXPECT_GT(px.red(), 200);
    EXPECT_LT(px.green(), 80);
}

// Sectors against matplotlib (axes3d_reference.py, polar_sectors): the sector's
// box in the unit circle's frame, display positions, the theta ticks within the
// limits and their labels, the radial ticks (the centre included) and the box
// around the axes and its labels.
TEST(PolarAxes, SectorsAreFittedToTheAxesBoxAndTickedWithinTheirLimits)
{
    struct Case {
        const char *name;
        double thetamin, thetamax;
        const char *zero;
        int direction;
        Bbox axesLim;   // bounds
        Point d1, d2;   // (0.5, 2) and (1.0, 3)
        std::vector<double> ticks;
        QStringList labels;
        Bbox tight;     // bounds
    };
    const Case cases[] = {
        {"quarter", 0, 90, "E", 1, Bbox::from_bounds(0.5, 0.5, 0.5, 0.5), {322.15421510327263, 150.56313327895913},
         {308.4654335852671, 310.1856628841367}, {0, 15, 30, 45, 60, 75, 90},
         {"0°", "15°", "30°", "45°", "60°", "75°", "90°"},
         Bbox::from_bounds(130.82500000000002, 29.077777777777776, 409.35694444444437, 419.76666666666665)},
        {"half", 0, 180, "E", 1, Bbox::from_bounds(0.0, 0.25, 1.0, 1.0), {417.4771075516363, 194.08156663947955},
         {410.6327167926336, 273.8928314420683}, {0, 30, 60, 90, 120, 150, 180},
         {"0°", "30°", "60°", "90°", "120°", "150°", "180°"},
         Bbox::from_bounds(106.94305555555556, 52.8, 433.2388888888888, 369.59999999999997)},
        {"45-200", 45, 200, "E", 1,
         Bbox::from_bounds(-0.010039066253012985, 0.23740636165876017, 0.8635924568462868, 0.8635924568462868),
         {465.09668197649586, 221.78732059719385}, {457.17119501242775, 314.2050625191739}, {60, 90, 120, 150, 180},
         {"60°", "90°", "120°", "150°", "180°"},
         Bbox::from_bounds(111.23957164679558, 52.8, 425.34236529001095, 369.59999999999997)},
        {"N cw 0-120", 0, 120, "N", -1, Bbox::from_bounds(0.375, 0.25, 0.75, 0.75),
         {269.9754221859727, 295.30281006884843}, {376.39044192275776, 286.17695572351136},
         {0, 15, 30, 45, 60, 75, 90, 105, 120}, {"0°", "15°", "30°", "45°", "60°", "75°", "90°", "105°", "120°"},
         Bbox::from_bounds(143.2, 36.077777777777754, 369.59999999999997, 412.76666666666665)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Figure fig;
        auto *ax = dynamic_cast<PolarAxes *>(fig.add_subplot(1, 1, 1, {{"projection", "polar"}}));
        ax->plot({0.2, 0.6, 1.2}, {1, 2, 3.5});
        ax->set_theta_zero_location(QString::fromLatin1(c.zero));
        ax->set_theta_direction(c.direction);
        ax->set_thetalim({{"thetamin", c.thetamin}, {"thetamax", c.thetamax}});
        render(fig);
        EXPECT_FALSE(ax->is_full_circle());
        EXPECT_NEAR(ax->get_thetamin(), c.thetamin, 1e-12);
        EXPECT_NEAR(ax->get_thetamax(), c.thetamax, 1e-12);
        EXPECT_DOUBLE_EQ(ax->get_ylim().second, 3.625);
        const Bbox lim = ax->axes_lim();
        EXPECT_NEAR(lim.x0, c.axesLim.x0, 1e-12);
        EXPECT_NEAR(lim.y0, c.axesLim.y0, 1e-12);
        EXPECT_NEAR(lim.x1, c.axesLim.x1, 1e-12);
        EXPECT_NEAR(lim.y1, c.axesLim.y1, 1e-12);
        const Bbox b = ax->bbox();
        EXPECT_NEAR(b.x0, 143.2, 1e-9);
        EXPECT_NEAR(b.width(), 369.6, 1e-9);
        for (const auto &[theta, r, want] : {std::tuple{0.5, 2.0, c.d1}, std::tuple{1.0, 3.0, c.d2}}) {
            const Point d = ax->polar_to_display(theta, r);
            EXPECT_NEAR(d.x, want.x, 1e-9);
            EXPECT_NEAR(d.y, want.y, 1e-9);
            const Point back = ax->transData()->inverted()->transform(d);
            EXPECT_NEAR(back.x, theta, 1e-12);
            EXPECT_NEAR(back.y, r, 1e-12);
        }
        QStringList labels;
        const std::vector<double> ticks = ax->theta_ticks(&labels);
        ASSERT_EQ(ticks.size(), c.ticks.size());
        for (size_t i = 0; i < ticks.size(); ++i)
            EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9);
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(ax->r_ticks(), (std::vector<double>{0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5}));
        // The labels sit where matplotlib's do: the box around them agrees to the
        // couple of pixels glyph extents differ by.
        const Bbox tb = ax->get_tightbbox();
        EXPECT_NEAR(tb.x0, c.tight.x0, 2.5);
        EXPECT_NEAR(tb.y0, c.tight.y0, 2.5);
        EXPECT_NEAR(tb.x1, c.tight.x1, 2.5);
        EXPECT_NEAR(tb.y1, c.tight.y1, 2.5);
    }
}

// Radial labels against matplotlib (axes3d_reference.py, polar_rlabels). On a full
// circle each label's lower left corner sits where its grid circle meets the line
// at rlabel_position, whatever that angle, the figure size or dpi; on a sector they
// are aligned by the direction of the radial line at the lower limit, off the frame.
TEST(PolarAxes, RadialLabelsAreAnchoredAsMatplotlibAnchorsThem)
{
    struct Case {
        const char *name;
        std::optional<double> position;
        double width, height, dpi;
        const char *zero;
        int direction;
        std::optional<std::pair<double, double>> rlim, sector;
        QStringList texts;
        const char *ha, *va;
        Point first, last;          // anchors of the first and last label
        double labelWidth, labelHeight;
        Bbox tight;                 // bounds
    };
    const QStringList half{"0.5", "1.0", "1.5", "2.0", "2.5", "3.0", "3.5"};
    const Case cases[] = {
        {"default", {}, 6.4, 4.8, 100, "E", 1, {}, {}, half, "left", "bottom", {351.54937070456356, 247.35446873118184},
         {492.84559493194485, 305.8812811182731}, 22.125, 14,
         Bbox::from_bounds(106.94305555555556, 26.355555555555526, 433.2388888888888, 422.48888888888894)},
        {"at 135", 135.0, 6.4, 4.8, 100, "E", 1, {}, {}, half, "left", "bottom", {309.9760919774794, 255.6239080225205},
         {201.8326438423562, 363.7673561576438}, 22.125, 14,
         Bbox::from_bounds(106.94305555555556, 26.355555555555526, 433.2388888888888, 422.48888888888894)},
        {"at 250, 4x4", 250.0, 4, 4, 100, "E", 1, {}, {}, half, "left", "bottom", {197.73502040384096, 178.0396326067545},
         {154.1451428268868, 58.277428247281506}, 22.125, 14,
         Bbox::from_bounds(14.743055555555543, 17.555555555555543, 371.6388888888889, 360.8888888888889)},
        {"wide 8x3", {}, 8, 3, 100, "E", 1, {}, {}, half, "left", "bottom", {424.71835669035227, 154.59654295698869},
         {513.0284968324656, 191.1758006989207}, 22.125, 14,
         Bbox::from_bounds(258.24305555555554, 6.555555555555543, 294.638888888889, 283.8888888888889)},
        {"N clockwise at 100", 100.0, 6.4, 4.8, 100, "N", -1, {}, {}, half, "left", "bottom",
         {353.10241003540085, 233.17376782995186}, {503.7168702478058, 206.61637480966326}, 22.125, 14,
         Bbox::from_bounds(106.94305555555556, 26.355555555555526, 437.6763888888888, 422.48888888888894)},
        {"rlim 1..4", 22.5, 6.4, 4.8, 100, "E", 1, std::pair{1.0, 4.0}, {}, {"1.5", "2.0", "2.5", "3.0", "3.5", "4.0"},
         "left", "bottom", {356.4554896013476, 249.38664971684472}, {498.73293760808576, 308.3198983010685}, 22.125, 14,
         Bbox::from_bounds(106.94305555555556, 26.355555555555526, 433.2388888888888, 422.48888888888894)},
        {"at 300, 150 dpi", 300.0, 6.4, 4.8, 150, "E", 1, {}, {}, half, "left", "bottom",
         {511.1172413793104, 323.2879666304764}, {625.8206896551725, 124.61576641333457}, 33.125, 20,
         Bbox::from_bounds(160.57083333333333, 40.0333333333333, 649.6083333333335, 632.7333333333335)},
        {"quarter", {}, 6.4, 4.8, 100, "E", 1, {}, std::pair{0.0, 90.0}, QStringList{"0.0"} + half, "center", "top",
         {143.2, 43.077777777777776}, {500.05517241379306, 43.077777777777776}, 22.125, 14,
         Bbox::from_bounds(130.82500000000002, 29.077777777777776, 409.35694444444437, 419.76666666666665)},
        {"N clockwise 0..120", {}, 6.4, 4.8, 100, "N", -1, {}, std::pair{0.0, 120.0}, QStringList{"0.0"} + half, "right",
         "center", {195.07777777777773, 175.99999999999994}, {195.07777777777775, 413.90344827586205}, 22.125, 14,
         Bbox::from_bounds(143.2, 36.077777777777754, 369.59999999999997, 412.76666666666665)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Figure fig({{"figsize", List{c.width, c.height}}, {"dpi", c.dpi}});
        auto *ax = dynamic_cast<PolarAxes *>(fig.add_subplot(1, 1, 1, {{"projection", "polar"}}));
        ax->plot({0.2, 0.6, 1.2}, {1, 2, 3.5});
        ax->set_theta_zero_location(QString::fromLatin1(c.zero));
        ax->set_theta_direction(c.direction);
        if (c.rlim)
            ax->set_rlim(c.rlim->first, c.rlim->second);
        if (c.position)
            ax->set_rlabel_position(*c.position);
        if (c.sector)
            ax->set_thetalim({{"thetamin", c.sector->first}, {"thetamax", c.sector->second}});
        render(fig);
        const auto &labels = ax->radial_labels();
        QStringList texts;
        for (const auto &l : labels) {
            texts << l.text;
            EXPECT_EQ(l.ha, QLatin1String(c.ha)) << qPrintable(l.text);
            EXPECT_EQ(l.va, QLatin1String(c.va)) << qPrintable(l.text);
            // The text's box stands on its anchor as its alignment says; its size
            // agrees to the pixel or two glyph extents differ by.
            const double ax0 = l.ha == QLatin1String("left") ? l.extent.x0
                               : l.ha == QLatin1String("right") ? l.extent.x1 : 0.5 * (l.extent.x0 + l.extent.x1);
            const double ay0 = l.va == QLatin1String("bottom") ? l.extent.y0
                               : l.va == QLatin1String("top") ? l.extent.y1 : 0.5 * (l.extent.y0 + l.extent.y1);
            EXPECT_NEAR(ax0, l.anchor.x, 1e-6);
            EXPECT_NEAR(ay0, l.anchor.y, 1e-6);
            EXPECT_NEAR(l.extent.width(), c.labelWidth, 2.0);
            EXPECT_NEAR(l.extent.height(), c.labelHeight, 2.0);
        }
        ASSERT_EQ(texts, c.texts);
        EXPECT_NEAR(labels.front().anchor.x, c.first.x, 1e-9);
        EXPECT_NEAR(labels.front().anchor.y, c.first.y, 1e-9);
        EXPECT_NEAR(labels.back().anchor.x, c.last.x, 1e-9);
        EXPECT_NEAR(labels.back().anchor.y, c.last.y, 1e-9);
        const Bbox tb = ax->get_tightbbox();
        EXPECT_NEAR(tb.x0, c.tight.x0, 2.5);
        EXPECT_NEAR(tb.y0, c.tight.y0, 2.5);
        EXPECT_NEAR(tb.x1, c.tight.x1, 2.5);
        EXPECT_NEAR(tb.y1, c.tight.y1, 2.5);
    }
}

TEST(PolarAxes, SectorLimitsGridsAndErrors)
{
    Figure fig;
    auto *ax = dynamic_cast<PolarAxes *>(fig.add_subplot(1, 1, 1, {{"projection", "polar"}}));
    EXPECT_TRUE(ax->is_full_circle());
    ax->set_thetagrids({0, 10, 50, 100, 300});
    ax->set_thetamax(120);
    render(fig);
    QStringList labels;
    EXPECT_EQ(ax->theta_ticks(&labels), (std::vector<double>{0, 10, 50, 100}));
    EXPECT_EQ(labels, (QStringList{"0°", "10°", "50°", "100°"}));
    // More than a full turn is refused and the limits stay.
    EXPECT_THROW(ax->set_thetalim(0.0, 7.0), ValueError);
    EXPECT_NEAR(ax->get_xlim().second, 2.0943951023931953, 1e-15);
    EXPECT_THROW(ax->set_thetalim({{"thetamin", 0}, {"start", 10}}), TypeError);
    const auto deg = ax->set_thetalim(std::nullopt, M_PI);
    EXPECT_NEAR(deg.second, 180.0, 1e-12);
    // A narrow sector across zero: one decimal-free label every 15 degrees.
    auto *narrow = dynamic_cast<PolarAxes *>(fig.add_subplot(2, 2, 1, {{"projection", "polar"}}));
    narrow->set_thetalim({{"thetamin", -30}, {"thetamax", 30}});
    render(fig);
    EXPECT_EQ(narrow->theta_ticks(&labels).size(), 5u);
    EXPECT_EQ(labels, (QStringList{"-30°", "-15°", "0°", "15°", "30°"}));
    const Bbox lim = narrow->axes_lim();
    EXPECT_NEAR(lim.x0, 0.5, 1e-12);
    EXPECT_NEAR(lim.y0, 0.25, 1e-12);
    EXPECT_NEAR(lim.width(), 0.5, 1e-12);
    // Clearing gives the full circle back, with the default zero and direction.
    narrow->set_theta_zero_location(QStringLiteral("N"));
    narrow->set_theta_direction(-1);
    narrow->clear();
    render(fig);
    EXPECT_TRUE(narrow->is_full_circle());
    EXPECT_EQ(narrow->get_theta_offset(), 0.0);
    EXPECT_EQ(narrow->get_theta_direction(), 1);
    EXPECT_EQ(narrow->theta_ticks(&labels).size(), 8u);
    EXPECT_EQ(labels.front(), QStringLiteral("0°"));
}

TEST(PolarAxes, WhatIsPlottedStaysInsideTheSector)
{
    Figure fig({{"figsize", List{4, 4}}, {"dpi", 100}});
    auto *ax = dynamic_cast<PolarAxes *>(fig.add_subplot(1, 1, 1, {{"projection", "polar"}}));
    // A thick line at 45 degrees running past the radial limit, into the corner of
    // the axes box the quarter leaves empty.
    ax->plot({M_PI / 4, M_PI / 4}, {0, 1.4}, {}, {{"color", "red"}, {"lw", 6}});
    ax->set_rlim(0.0, 1.0);
    ax->set_thetamin(0);
    ax->set_thetamax(90);
    const QImage img = render(fig);
    auto red = [&](double r) {
        const Point d = ax->polar_to_display(M_PI / 4, r);
        const QColor px = img.pixelColor(int(std::lround(d.x)), img.height() - int(std::lround(d.y)));
        return px.red() > 200 && px.green() < 80;
    };
    const Bbox b = ax->bbox();
    const Point tip = ax->polar_to_display(0, 0), corner = ax->polar_to_display(M_PI / 4, 1.3);
    EXPECT_NEAR(tip.x, b.x0, 1e-9);
    EXPECT_NEAR(tip.y, b.y0, 1e-9);
    ASSERT_TRUE(b.contains(corner.x, corner.y));
    EXPECT_TRUE(red(0.5));
    EXPECT_TRUE(red(0.95));
    EXPECT_FALSE(red(1.1));
    EXPECT_FALSE(red(1.3));
}

TEST(Axes3D, DraggingWithTheRightButtonZooms)
{
    Figure fig;
    Axes3D *ax = axes3d(fig);
    ax->plot3D({0, 1}, {0, 2}, {0, 4});
    FigureCanvas canvas(&fig);
    canvas.resize(640, 480);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    const auto x0 = ax->get_xlim(), y0 = ax->get_ylim(), z0 = ax->get_zlim();
    const double azim = ax->azim(), elev = ax->elev();
    const int h = int(std::lround(ax->bbox().height()));
    auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(&canvas, Qt::RightButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(to), Qt::RightButton, Qt::RightButton, {});
        QCoreApplication::sendEvent(&canvas, &move);
        QTest::mouseRelease(&canvas, Qt::RightButton, {}, to);
    };
    // Up by a quarter of the axes height: every span grows by half, about its middle.
    const QPoint start(320, 240);
    drag(start, start - QPoint(0, h / 4));
    const double f = double(h / 4) / ax->bbox().height();
    auto expectWidened = [&](std::pair<double, double> before, std::pair<double, double> now, double df) {
        const double d = (before.second - before.first) * df;
        EXPECT_NEAR(now.first, before.first - d, 1e-9);
        EXPECT_NEAR(now.second, before.second + d, 1e-9);
    };
    expectWidened(x0, ax->get_xlim(), f);
    expectWidened(y0, ax->get_ylim(), f);
    expectWidened(z0, ax->get_zlim(), f);
    EXPECT_EQ(ax->azim(), azim);   // zooming does not turn the view
    EXPECT_EQ(ax->elev(), elev);
    // Down zooms in; a drag that would turn the limits over is not taken.
    const auto x1 = ax->get_xlim();
    drag(start, start + QPoint(0, h / 8));
    EXPECT_LT(ax->get_xlim().second - ax->get_xlim().first, x1.second - x1.first);
    const auto x2 = ax->get_xlim();
    ax->zoom_by_drag(-ax->bbox().height());
    EXPECT_EQ(ax->get_xlim(), x2);
}


namespace {

// What a surface drew before its faces were painted as polygons in one pass: each
// face as its own path through the renderer, far first, over the figure without it.
QImage facesPathByPath(Figure &fig, Axes3D &ax, Poly3DCollection &surf, bool antialiased)
{
    const std::vector<size_t> order = surf.draw_order();
    std::vector<Rgba> fcs = surf.face_colors().empty() || surf.has_array() ? surf.get_facecolors() : surf.face_colors();
    if (!surf.face_colors().empty() && !surf.has_array() && surf.get_alpha())
        for (Rgba &c : fcs)
            c.a = *surf.get_alpha();
    const Value &ev = surf.get_edgecolor_value();
    const std::vector<Rgba> ecs = ev.isText() && ev.toString() == QLatin1String("face") ? fcs : surf.get_edgecolors();
    const std::vector<double> lws = surf.get_linewidths();
    surf.set_visible(false);
    QImage img = fig.render_image();
    surf.set_visible(true);
    QPainter p(&img);
    Renderer r(p, img.width(), img.height(), fig.get_dpi(), OutputKind::Raster);
    GraphicsContext base;
    surf.set_gc_clip(base);
    base.antialiased = antialiased;
    base.snap = false;
    base.joinstyle = surf.joinstyle;
    for (size_t i : order) {
        QPainterPath path;
        const auto &face = surf.get_polys()[i];
        for (size_t k = 0; k < face.size(); ++k) {
            const Proj3 q = ax.project(face[k][0], face[k][1], face[k][2]);
            const Point d = ax.window_to_display(q.x, q.y);
            k == 0 ? path.moveTo(r.to_qt(d.x, d.y)) : path.lineTo(r.to_qt(d.x, d.y));
        }
        path.closeSubpath();
        GraphicsContext gc = base;
        const Rgba ec = ecs.empty() ? Rgba{0, 0, 0, 0} : ecs[i % ecs.size()];
        gc.color = ec.toQColor();
        gc.linewidth = ec.a > 0 ? lws[i % lws.size()] : 0.0;
        const QColor fill = (fcs.empty() ? Rgba{0, 0, 0, 0} : fcs[i % fcs.size()]).toQColor();
        r.draw_path(path, gc, fill.alpha() > 0 ? &fill : nullptr);
    }
    return img;
}

// The surface drawn with the process bound to one core: its faces then fill on the
// drawing thread alone.
QImage renderOnOneCore(Figure &fig)
{
#ifdef __linux__
    cpu_set_t all, one;
    CPU_ZERO(&all);
    if (sched_getaffinity(0, sizeof all, &all) != 0)
        return {};
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &all)) {
            CPU_SET(c, &one);
            break;
        }
    sched_setaffinity(0, sizeof one, &one);
    QImage img = fig.render_image();
    sched_setaffinity(0, sizeof all, &all);
    return img;
#else
    return fig.render_image();
#endif
}

} // namespace

TEST(Axes3D, SurfaceFacesAreDrawnAsPathByPath)
{
    // Rough heights make faces that fold over their neighbours, so depth order, the
    // antialiased edges and the blending of overlaps all show in the pixels.
    // Antialiased faces without outlines are filled by the area they cover of each
    // pixel, in bands of rows on several threads; very rough heights make tall, spiky
    // faces that cross several bands. They come out as on one thread, and within a
    // few levels of Qt's painting (which places corners to 1/64 of a pixel); faces
    // with outlines, and aliased ones, are painted by Qt as path by path.
    struct Case {
        const char *name;
        Record kw;
        bool antialiased;
        double rough = 1;
        int cstride = 3;
    };
    const std::vector<Case> cases{
        {"colour map", {{"cmap", "jet"}}, true},
        {"shaded colour, alpha and edges", {{"color", "tab:orange"}, {"alpha", 0.6}, {"edgecolor", "black"}, {"linewidth", 0.5}}, true},
        {"edges as the faces, aliased", {{"cmap", "viridis"}, {"edgecolor", "face"}, {"linewidth", 1.0}}, false},
        {"spiky faces across the bands", {{"cmap", "jet"}}, true, 12, 2},
        {"spiky faces with alpha", {{"cmap", "viridis"}, {"alpha", 0.5}}, true, 12, 2},
        {"spiky faces, aliased", {{"cmap", "jet"}}, false, 12, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Grid g = grid(60, 40);
        unsigned seed = 7;
        for (auto &row : g.Z)
            for (double &z : row) {
                seed = seed * 1103515245u + 12345u;
                z += c.rough * (((seed >> 8) % 1000) / 1000.0 - 0.5);
            }
        Figure fig({{"figsize", List{4, 3}}, {"dpi", 100}});
        Axes3D *ax = axes3d(fig, {{"elev", 25}, {"azim", -60}});
        Record kw = c.kw;
        kw.insert(QStringLiteral("rstride"), 2);
        kw.insert(QStringLiteral("cstride"), c.cstride);
        Poly3DCollection *surf = ax->plot_surface(g.X, g.Y, g.Z, kw);
        surf->set_property(QStringLiteral("antialiased"), c.antialiased);
        const QImage drawn = fig.render_image();
        const QImage expected = facesPathByPath(fig, *ax, *surf, c.antialiased);
        ASSERT_EQ(drawn.size(), expected.size());
        int differing = 0, most = 0;
        double sum = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb p = drawn.pixel(x, y), q = expected.pixel(x, y);
                differing += p != q;
                for (int s = 0; s < 32; s += 8) {
                    const int d = std::abs(int((p >> s) & 255) - int((q >> s) & 255));
                    most = std::max(most, d);
                    sum += d;
                }
            }
        const bool byArea = c.antialiased && !c.kw.contains(QStringLiteral("edgecolor"));
        if (byArea) {
            EXPECT_LE(most, 8);
            EXPECT_LT(sum / (4.0 * drawn.width() * drawn.height()), 0.15);
            EXPECT_EQ(renderOnOneCore(fig), drawn);
        } else {
            EXPECT_EQ(differing, 0);
        }
    }
}

TEST(Axes3D, FacesWithACornerAtInfinityAreLeftOut)
{
    // A height or a coordinate at infinity: the faces with that corner are left out
    // and the rest drawn as they are, pixel for pixel the surface of the other faces
    // alone (matplotlib masks such a face's colour; Qt's rasterizer took a minute
    // over each of them). NaN corners are dropped from their faces, as matplotlib
    // does, before.
    struct Case {
        const char *name;
        std::function<void(Grid &)> spoil;
        bool antialiased;
    };
    const double inf = INFINITY;
    const std::vector<Case> cases{
        {"+inf height", [&](Grid &g) { g.Z[2][2] = inf; }, true},
        {"-inf height on the edge", [&](Grid &g) { g.Z[0][3] = -inf; }, true},
        {"+inf height, aliased", [&](Grid &g) { g.Z[2][2] = inf; }, false},
        {"NaN in X, inf in Y", [&](Grid &g) {
             g.X[1][1] = NAN;
             g.Y[3][3] = inf;
         }, true},
    };
    const auto figure = [] {
        auto fig = std::make_unique<Figure>(Record{{"figsize", List{4, 3}}, {"dpi", 100}});
        Axes3D *ax = axes3d(*fig);
        ax->set_xlim(-2.2, 2.2);
        ax->set_ylim(-1.2, 3.2);
        ax->set_zlim(-1, 1);
        return std::make_pair(std::move(fig), ax);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Grid g = grid(5, 5);
        c.spoil(g);
        auto [fig, ax] = figure();
        Poly3DCollection *surf = ax->plot_surface(g.X, g.Y, g.Z, {{"cmap", "jet"}, {"vmin", -1}, {"vmax", 1}});
        surf->set_property(QStringLiteral("antialiased"), c.antialiased);
        ax->set_xlim(-2.2, 2.2);
        ax->set_ylim(-1.2, 3.2);
        ax->set_zlim(-1, 1);
        const QImage drawn = fig->render_image();
        // The faces without a corner at infinity, in their colours, as polygons of
        // their own.
        const std::vector<Rgba> colours = surf->get_facecolors();
        std::vector<std::vector<std::array<double, 3>>> finite;
        std::vector<Rgba> finiteColours;
        for (size_t i = 0; i < surf->get_polys().size(); ++i) {
            const auto &face = surf->get_polys()[i];
            if (std::all_of(face.begin(), face.end(), [](const auto &p) {
                    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
                })) {
                finite.push_back(face);
                finiteColours.push_back(colours[i % colours.size()]);
            }
        }
        ASSERT_LT(finite.size(), surf->get_polys().size());
        EXPECT_EQ(surf->draw_order().size(), finite.size());
        auto [other, otherAx] = figure();
        auto pc = std::make_unique<Poly3DCollection>(finite, &other->rc());
        pc->set_face_colors(finiteColours);
        pc->set_edgecolor(QStringLiteral("none"));
        pc->set_property(QStringLiteral("antialiased"), c.antialiased);
        otherAx->add_collection(std::move(pc), false);
        EXPECT_EQ(drawn, other->render_image());
    }
}

TEST(Axes3D, ASurfaceZoomedFarInDrawsAsItsFacesPathByPath)
{
    // Zoomed a thousand and a million times, the faces reach thousands to millions of
    // pixels beyond the image: those reaching far are cut to the view before they are
    // filled by area, and before Qt paints them path by path. The two agree as on an
    // ordinary view.
    for (const double zoom : {1e3, 1e6}) {
        SCOPED_TRACE(zoom);
        Grid g = grid(40, 30);
        Figure fig({{"figsize", List{4, 3}}, {"dpi", 100}});
        Axes3D *ax = axes3d(fig);
        Poly3DCollection *surf = ax->plot_surface(g.X, g.Y, g.Z, {{"cmap", "jet"}, {"rstride", 1}, {"cstride", 1}});
        const double x = 0.13, y = 1.07, z = std::sin(x) * std::cos(y);
        ax->set_xlim(x - 2 / zoom, x + 2 / zoom);
        ax->set_ylim(y - 2 / zoom, y + 2 / zoom);
        ax->set_zlim(z - 1 / zoom, z + 1 / zoom);
        const QImage drawn = fig.render_image();
        const QImage expected = facesPathByPath(fig, *ax, *surf, true);
        ASSERT_EQ(drawn.size(), expected.size());
        int most = 0;
        double sum = 0;
        for (int py = 0; py < drawn.height(); ++py)
            for (int px = 0; px < drawn.width(); ++px) {
                const QRgb p = drawn.pixel(px, py), q = expected.pixel(px, py);
                for (int s = 0; s < 32; s += 8) {
                    const int d = std::abs(int((p >> s) & 255) - int((q >> s) & 255));
                    most = std::max(most, d);
                    sum += d;
                }
            }
        EXPECT_LE(most, 8);
        EXPECT_LT(sum / (4.0 * drawn.width() * drawn.height()), 0.15);
        // Faces fill the middle of the view.
        EXPECT_NE(drawn.pixel(drawn.width() / 2, drawn.height() / 2), expected.pixel(0, 0));
    }
}

TEST(Axes3D, SurfaceColoursOverASpanBeyondTheLargestDouble)
{
    // Heights of -1.5e308 .. 1.5e308 (the span of the colour limits overflows) take
    // the colours of the same heights times 2^-1023, spread over the whole map.
    const auto colours = [](double scale) {
        Grid g = grid(8, 6);
        for (auto &row : g.Z)
            for (double &z : row)
                z *= 1.5 * scale;
        Figure fig;
        Axes3D *ax = axes3d(fig);
        Poly3DCollection *surf = ax->plot_surface(g.X, g.Y, g.Z, {{"cmap", "viridis"}});
        return surf->get_facecolors();
    };
    const std::vector<Rgba> big = colours(std::ldexp(1.0, 1023)), small = colours(1.0);
    ASSERT_EQ(big.size(), small.size());
    for (size_t k = 0; k < big.size(); ++k)
        EXPECT_EQ(to_hex(big[k], true), to_hex(small[k], true)) << k;
    std::set<QString> distinct;
    for (const Rgba &c : big)
        distinct.insert(to_hex(c));
    EXPECT_GT(distinct.size(), 20u);
}

TEST(Axes3D, HeightsNearTheLargestDoublesAreDrawn)
{
    // Spikes of +-1.7e308 on a flat sheet: the span of the z limits overflows. The
    // z labels are written times 1e308, and but for that multiplier the figure is
    // pixel for pixel that of spikes of +-1.7 (faces, panes, ticks, tick labels and
    // axis labels in the same places), with round ticks.
    const auto draw = [](double spike, Axes3D *&ax, Poly3DCollection *&surf) {
        Grid g = grid(5, 5);
        for (auto &row : g.Z)
            std::fill(row.begin(), row.end(), 0.0);
        g.Z[1][1] = spike;
        g.Z[3][3] = -spike;
        auto fig = std::make_unique<Figure>(Record{{"figsize", List{4, 3}}, {"dpi", 100}});
        ax = axes3d(*fig);
        surf = ax->plot_surface(g.X, g.Y, g.Z, {{"cmap", "jet"}});
        ax->set_xlabel(QStringLiteral("X"));
        ax->set_ylabel(QStringLiteral("Y"));
        ax->set_zlabel(QStringLiteral("Z"));
        return fig;
    };
    Axes3D *ax = nullptr, *small = nullptr;
    Poly3DCollection *surf = nullptr, *smallSurf = nullptr;
    auto fig = draw(1.7e308, ax, surf);
    auto smallFig = draw(1.7, small, smallSurf);
    EXPECT_EQ(ax->get_zlim(), std::make_pair(-1.7e308, 1.7e308));
    QImage drawn;
    ASSERT_NO_THROW(drawn = fig->render_image());
    EXPECT_EQ(ax->zaxis->get_offset_text()->get_text(), QStringLiteral("1e308"));
    EXPECT_NE(drawn, smallFig->render_image());
    ax->zaxis->get_offset_text()->set_visible(false);
    drawn = fig->render_image();
    const QImage expected = smallFig->render_image();
    EXPECT_EQ(surf->draw_order().size(), surf->get_polys().size());
    EXPECT_EQ(drawn, expected);
    const std::vector<double> ticks = ax->get_zticks();
    ASSERT_GE(ticks.size(), 3u);
    for (double t : ticks)
        EXPECT_TRUE(std::isfinite(t) && std::fabs(t) <= 1.7e308) << t;
    // Evenly spaced on a round step (1, 2, 2.5 or 5 times a power of ten).
    const double step = ticks[1] - ticks[0];
    EXPECT_NEAR(ticks[2] - ticks[1], step, 1e-12 * step);
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
    EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 || std::fabs(mantissa - 2.5) < 1e-9 ||
                std::fabs(mantissa - 5) < 1e-9)
        << step;
}

// A point of the 3-D scatter with a coordinate that is not finite counts in none of
// the limits, as matplotlib 3.6 leaves it out (limits of its scatter3D below); the
// 3-D line counts the finite x-y pairs of such points, as matplotlib's does.
// Tick labels in math the parser cannot read (a format of the axes dialog's) are drawn
// as typed: the 3-D drawing makes them at every draw, and refused they stopped it.
TEST(Axes3D, TickLabelsInUnreadableMathAreDrawnAsTyped)
{
    Figure fig;
    Axes3D *ax = axes3d(fig);
    ax->plot3D({0, 1}, {0, 1}, {0, 1});
    ax->zaxis->set_major_formatter(std::make_unique<StrMethodFormatter>(QStringLiteral("$\\frac{{{x:.1f}}}$")));
    ax->xaxis->set_major_formatter(std::make_unique<StrMethodFormatter>(QStringLiteral("${x:.1f}^$")));
    EXPECT_NO_THROW(fig.render_image(40));
}

TEST(Axes3DLimits, APointWithACoordinateNotFiniteCountsInNoLimit)
{
    const std::vector<double> x{1, 2, 3, 4, 5}, y{2, kInf, 4, 1, 3}, z{3, 4, -kInf, 1, 2};
    Figure fig;
    Axes3D *ax = axes3d(fig);
    ax->scatter3D(x, y, z);
    EXPECT_NEAR(ax->get_xlim().first, 0.8, 1e-12);
    EXPECT_NEAR(ax->get_xlim().second, 5.2, 1e-12);
    EXPECT_NEAR(ax->get_ylim().first, 0.9, 1e-12);
    EXPECT_NEAR(ax->get_ylim().second, 3.1, 1e-12);
    EXPECT_NEAR(ax->get_zlim().first, 0.9, 1e-12);
    EXPECT_NEAR(ax->get_zlim().second, 3.1, 1e-12);

    Figure f2;
    Axes3D *a2 = axes3d(f2);
    a2->plot3D(x, y, z);
    EXPECT_NEAR(a2->get_ylim().first, 0.85, 1e-12);
    EXPECT_NEAR(a2->get_ylim().second, 4.15, 1e-12);
    EXPECT_NEAR(a2->get_zlim().first, 1.0, 1e-12);
    EXPECT_NEAR(a2->get_zlim().second, 4.0, 1e-12);
}

TEST(Axes3D, AWireframeTakesTheLineColourAndLeavesTheCycle)
{
    // matplotlib's wireframe is a line collection of the line colour (rc lines.color,
    // C0): two wireframes on one axes are both blue, and a line or a surface drawn after
    // them takes the first colour of the cycle.
    const Grid g = grid(6, 5);
    Figure fig;
    Axes3D *ax = axes3d(fig);
    Line3DCollection *a = ax->plot_wireframe(g.X, g.Y, g.Z);
    Line3DCollection *b = ax->plot_wireframe(g.X, g.Y, g.Z, {{"rstride", 2}});
    Line3D *line = ax->plot3D({0, 1}, {0, 1}, {0, 1});
    for (Line3DCollection *w : {a, b})
        EXPECT_EQ(to_hex(w->get_color(), true), "#1f77b4ff");
    EXPECT_EQ(to_hex(line->get_color(), false), "#1f77b4");
    Line3DCollection *red = ax->plot_wireframe(g.X, g.Y, g.Z, {{"color", "red"}});
    EXPECT_EQ(to_hex(red->get_color(), true), "#ff0000ff");
}

TEST(Axes3D, ALineStepsBetweenItsProjectedPointsAsMatplotlibDraws)
{
    // The stepped paths in display pixels of a 4 x 3 inch figure at 100 dpi, from
    // matplotlib 3.6 (Line3D drawn with set_drawstyle): every segment of each is drawn.
    const std::vector<std::pair<const char *, std::vector<Point>>> cases{
        {"steps-mid", {{119.952, 93.694}, {170.631, 93.694}, {170.631, 198.711}, {207.582, 198.711}, {207.582, 100.678},
                       {245.512, 100.678}, {245.512, 210.127}, {297.171, 210.127}}},
        {"steps-post", {{119.952, 93.694}, {221.311, 93.694}, {221.311, 198.711}, {193.853, 198.711}, {193.853, 100.678},
                        {297.171, 100.678}, {297.171, 210.127}}},
        {"steps", {{119.952, 93.694}, {119.952, 198.711}, {221.311, 198.711}, {221.311, 100.678}, {193.853, 100.678},
                   {193.853, 210.127}, {297.171, 210.127}}},
    };
    const auto blueNear = [](const QImage &im, Point p) {
        const int cx = int(std::lround(p.x)), cy = im.height() - int(std::lround(p.y));
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QColor c = im.pixelColor(cx + dx, cy + dy);
                if (c.blue() > 120 && c.red() < 120) return true;
            }
        return false;
    };
    for (const auto &[style, path] : cases) {
        SCOPED_TRACE(style);
        Figure fig(Record{{"figsize", List{4, 3}}, {"dpi", 100}});
        Axes3D *ax = axes3d(fig);
        Line3D *line = ax->plot3D({0, 1, 2, 3}, {0, 1, 0, 1}, {0, 2, 1, 3});
        line->set_drawstyle(QString::fromLatin1(style));
        const QImage im = fig.render_image();
        for (size_t i = 0; i + 1 < path.size(); ++i)
            EXPECT_TRUE(blueNear(im, {(path[i].x + path[i + 1].x) / 2, (path[i].y + path[i + 1].y) / 2})) << "segment " << i;
    }
}

TEST(Axes3D, AWireframeWithoutAColourIsMappedByAnArrayAsMatplotlibsIs)
{
    // A colour array and map given to a wireframe drawn without a colour paint its lines
    // (matplotlib 3.6: plot_wireframe, set_array(arange(6)), set_cmap("viridis")); one
    // drawn in a colour keeps it.
    const std::vector<std::vector<double>> X{{0, 1, 2}, {0, 1, 2}, {0, 1, 2}}, Y{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    std::vector<std::vector<double>> Z = X;
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j) Z[i][j] = X[i][j] + 2 * Y[i][j];
    Figure fig;
    Axes3D *ax = axes3d(fig);
    Line3DCollection *plain = ax->plot_wireframe(X, Y, Z);
    Line3DCollection *red = ax->plot_wireframe(X, Y, Z, {{"color", "red"}});
    for (Line3DCollection *w : {plain, red}) {
        w->set_array({0, 1, 2, 3, 4, 5});
        w->set_cmap(Value(QStringLiteral("viridis")));
    }
    FigureCanvas canvas(&fig);
    canvas.draw();
    const struct {
        Line3DCollection *w;
        QStringList colours;
    } cases[] = {{plain, {"#440154ff", "#414487ff", "#2a788eff", "#22a884ff", "#7ad151ff", "#fde725ff"}}, {red, {"#ff0000ff"}}};
    for (const auto &[w, colours] : cases) {
        QStringList drawn;
        for (const Rgba &c : w->get_edgecolors()) drawn << to_hex(c, true);
        EXPECT_EQ(drawn, colours);
    }
}

TEST(Axes3DLimits, LinesAndScattersOfEdgeDataTakeMatplotlibsLimits)
{
    // Limits matplotlib 3.6 gives a 3-D line and a 3-D scatter of the same points:
    // a point with a coordinate not finite is left out of the x-y limits whole (a
    // line's heights still count), a line of no finite point is centred on 0, a
    // scatter of none keeps the unit box; so for surfaces and wireframes.
    using L = std::pair<double, double>;
    struct Case {
        const char *name;
        std::vector<double> x, y, z;
        L lx, ly, lz, sx, sy, sz; // line, then scatter
    };
    const double inf = kInf, nan = kNaN;
    const std::vector<Case> cases{
        {"one point", {1}, {2}, {3}, {0.945, 1.055}, {1.89, 2.11}, {2.85, 3.15},
         {0.945, 1.055}, {1.89, 2.11}, {2.835, 3.165}},
        {"constant", {1, 1}, {2, 2}, {3, 3}, {0.945, 1.055}, {1.89, 2.11}, {2.85, 3.15},
         {0.945, 1.055}, {1.89, 2.11}, {2.835, 3.165}},
        {"some NaN", {0, nan, 2}, {0, 5, 1}, {0, 1, nan}, {-0.1, 2.1}, {-0.05, 1.05}, {0, 1},
         {-0.055, 0.055}, {-0.055, 0.055}, {-0.055, 0.055}},
        {"all NaN", {nan, nan}, {nan, nan}, {nan, nan}, {-0.055, 0.055}, {-0.055, 0.055}, {-0.05, 0.05},
         {-0.05, 1.05}, {-0.05, 1.05}, {0, 1}},
        {"x NaN only", {nan, nan}, {1, 2}, {3, 4}, {-0.055, 0.055}, {-0.055, 0.055}, {3, 4},
         {-0.05, 1.05}, {-0.05, 1.05}, {0, 1}},
        {"z NaN only", {0, 1}, {1, 2}, {nan, nan}, {-0.05, 1.05}, {0.95, 2.05}, {-0.05, 0.05},
         {-0.05, 1.05}, {-0.05, 1.05}, {0, 1}},
        {"+inf x", {0, inf, 2}, {0, 5, 1}, {0, 7, 1}, {-0.1, 2.1}, {-0.05, 1.05}, {0, 7},
         {-0.1, 2.1}, {-0.05, 1.05}, {-0.05, 1.05}},
        {"-inf x", {0, -inf, 2}, {0, 5, 1}, {0, 7, 1}, {-0.1, 2.1}, {-0.05, 1.05}, {0, 7},
         {-0.1, 2.1}, {-0.05, 1.05}, {-0.05, 1.05}},
        {"+inf y", {0, 5, 2}, {0, inf, 1}, {0, 7, 1}, {-0.1, 2.1}, {-0.05, 1.05}, {0, 7},
         {-0.1, 2.1}, {-0.05, 1.05}, {-0.05, 1.05}},
        {"+inf z", {0, 5, 2}, {0, 6, 1}, {0, inf, 1}, {-0.25, 5.25}, {-0.3, 6.3}, {0, 1},
         {-0.1, 2.1}, {-0.05, 1.05}, {-0.05, 1.05}},
        {"-inf z", {0, 5, 2}, {0, 6, 1}, {0, -inf, 1}, {-0.25, 5.25}, {-0.3, 6.3}, {0, 1},
         {-0.1, 2.1}, {-0.05, 1.05}, {-0.05, 1.05}},
        {"1e300", {0, 1e300}, {0, 1}, {0, 1e300}, {-5e298, 1.05e300}, {-0.05, 1.05}, {0, 1e300},
         {-5e298, 1.05e300}, {-0.05, 1.05}, {-5e298, 1.05e300}},
    };
    const auto near = [](const L &got, const L &want) {
        const double tol = 1e-12 * std::max({1.0, std::abs(want.first), std::abs(want.second)});
        return std::abs(got.first - want.first) <= tol && std::abs(got.second - want.second) <= tol;
    };
    const auto text = [](const L &l) { return QStringLiteral("(%1, %2)").arg(l.first).arg(l.second).toStdString(); };
    for (const Case &c : cases)
        for (const bool line : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (line ? " (line)" : " (scatter)"));
            Figure fig;
            Axes3D *ax = axes3d(fig);
            if (line)
                ax->plot3D(c.x, c.y, c.z);
            else
                ax->scatter3D(c.x, c.y, c.z);
            fig.render_image(40);
            const L wx = line ? c.lx : c.sx, wy = line ? c.ly : c.sy, wz = line ? c.lz : c.sz;
            EXPECT_TRUE(near(ax->get_xlim(), wx)) << "x " << text(ax->get_xlim()) << " want " << text(wx);
            EXPECT_TRUE(near(ax->get_ylim(), wy)) << "y " << text(ax->get_ylim()) << " want " << text(wy);
            EXPECT_TRUE(near(ax->get_zlim(), wz)) << "z " << text(ax->get_zlim()) << " want " << text(wz);
        }

    // Surfaces and wireframes of heights none of them finite, or one at infinity.
    for (const bool surface : {true, false})
        for (const bool allNaN : {true, false}) {
            SCOPED_TRACE(std::string(surface ? "surface" : "wireframe") + (allNaN ? ", all NaN" : ", +inf height"));
            const std::vector<std::vector<double>> X{{0, 1}, {0, 1}}, Y{{0, 0}, {1, 1}};
            const std::vector<std::vector<double>> Z =
                allNaN ? std::vector<std::vector<double>>{{nan, nan}, {nan, nan}}
                       : std::vector<std::vector<double>>{{0, 1}, {inf, 2}};
            Figure fig;
            Axes3D *ax = axes3d(fig);
            if (surface)
                ax->plot_surface(X, Y, Z);
            else
                ax->plot_wireframe(X, Y, Z);
            fig.render_image(40);
            const L wz = allNaN ? L{-0.05, 0.05} : L{0, 2};
            EXPECT_TRUE(near(ax->get_xlim(), {-0.05, 1.05})) << text(ax->get_xlim());
            EXPECT_TRUE(near(ax->get_ylim(), {-0.05, 1.05})) << text(ax->get_ylim());
            EXPECT_TRUE(near(ax->get_zlim(), wz)) << text(ax->get_zlim());
        }

    // A line after a scatter of no finite point widens the unit box; one after a line
    // of none replaces the empty box.
    for (const bool scatterFirst : {true, false}) {
        SCOPED_TRACE(scatterFirst ? "line after an empty scatter" : "line after an empty line");
        Figure fig;
        Axes3D *ax = axes3d(fig);
        if (scatterFirst)
            ax->scatter3D({nan}, {nan}, {nan});
        else
            ax->plot3D({nan, nan}, {nan, nan}, {nan, nan});
        ax->plot3D({1}, {2}, {3});
        fig.render_image(40);
        EXPECT_TRUE(near(ax->get_xlim(), scatterFirst ? L{-0.05, 1.05} : L{0.945, 1.055})) << text(ax->get_xlim());
        EXPECT_TRUE(near(ax->get_ylim(), scatterFirst ? L{-0.1, 2.1} : L{1.89, 2.11})) << text(ax->get_ylim());
        EXPECT_TRUE(near(ax->get_zlim(), scatterFirst ? L{0, 3} : L{2.85, 3.15})) << text(ax->get_zlim());
    }

    // Points of no finite coordinate after a line leave its limits as they are.
    Figure fig;
    Axes3D *ax = axes3d(fig);
    ax->plot3D({1, 2}, {3, 4}, {5, 6});
    ax->plot3D({nan, nan}, {nan, nan}, {nan, nan});
    EXPECT_TRUE(near(ax->get_xlim(), {0.95, 2.05})) << text(ax->get_xlim());
    EXPECT_TRUE(near(ax->get_ylim(), {2.95, 4.05})) << text(ax->get_ylim());
    EXPECT_TRUE(near(ax->get_zlim(), {5, 6})) << text(ax->get_zlim());
}
