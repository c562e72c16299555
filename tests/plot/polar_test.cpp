// Polar axes as drawn: reference lines, spans and bars follow the circles and
// radii, against matplotlib 3.6 (the numbers in the tables come from it with the
// same figure, limits and zero location).
#include "plot/figure.h"
#include "plot/lines.h"
#include "plot/patches.h"
#include "plot/polar.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <tuple>

using namespace velmora;
using namespace velmora::plot;

namespace {

QImage render(Figure &fig)
{
    return QImage::fromData(fig.print_to_bytes(QStringLiteral("png")), "PNG");
}

struct Measure {
    Bbox box;
    double size;   // length of a line, area of a closed outline
};

Measure ofPolyline(const std::vector<Point> &v, bool closed)
{
    Bbox box = Bbox::null();
    double size = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        box = Bbox::united(box, {v[i].x, v[i].y, v[i].x, v[i].y});
        const Point &a = v[i], &b = v[(i + 1) % v.size()];
        if (closed)
            size += 0.5 * (a.x * b.y - b.x * a.y);
        else if (i + 1 < v.size())
            size += std::hypot(b.x - a.x, b.y - a.y);
    }
    return {box, std::fabs(size)};
}

Measure ofLine(const Line2D &l)
{
    std::vector<double> xs, ys;
    l.display_points(xs, ys, true);
    std::vector<Point> v;
    for (size_t i = 0; i < xs.size(); ++i)
        v.push_back({xs[i], ys[i]});
    return ofPolyline(v, false);
}

Measure ofPatch(const Patch &p)
{
    const auto polys = p.get_display_path().to_polygons();
    return polys.empty() ? Measure{Bbox::null(), 0} : ofPolyline(polys.front(), true);
}

PolarAxes *polarAxes(Figure &fig, const char *zero, int direction)
{
    auto *ax = dynamic_cast<PolarAxes *>(fig.add_subplot(1, 1, 1, {{"projection", "polar"}}));
    ax->set_theta_zero_location(QString::fromLatin1(zero));
    ax->set_theta_direction(direction);
    ax->set_rlim(0.0, 2.0);
    return ax;
}

void expectMeasure(const Measure &got, const Bbox &box, double size)
{
    EXPECT_NEAR(got.box.x0, box.x0, 0.6);
    EXPECT_NEAR(got.box.y0, box.y0, 0.6);
    EXPECT_NEAR(got.box.x1, box.x1, 0.6);
    EXPECT_NEAR(got.box.y1, box.y1, 0.6);
    EXPECT_NEAR(got.size, size, size * 2e-3);
}

} // namespace

// A horizontal line is the circle (or its arc) at that radius, a vertical one the
// radius at that angle, a horizontal span the annulus between two radii and a
// vertical one the wedge between two angles. matplotlib 3.6 collapses the full
// horizontal line and span to their seam; the expected values for those two are
// its path cut into its later 180 steps, which draws the circle.
TEST(PolarAxes, ReferenceLinesAndSpansFollowTheCirclesAndRadii)
{
    struct Case {
        const char *zero;
        int direction;
        const char *kind;
        double a, b, c, d;   // position or range, then the fraction of the other axis
        Bbox box;            // display bounds
        double size;
    };
    const Case cases[] = {
        {"E", 1, "axhline", 1.5, 0, 1, 0, {89.5, 82.5, 320.5, 313.5}, 725.7322},
        {"E", 1, "axhline", 1.0, 0, 0.25, 0, {205.0, 198.0, 282.0, 275.0}, 120.9518},
        {"E", 1, "axvline", M_PI / 4, 0, 1, 0, {205.0, 198.0, 313.894444, 306.894444}, 154.0},
        {"E", 1, "axvline", 2.0, 0.25, 0.75, 0, {156.93504, 233.007951, 188.978347, 303.023853}, 77.0},
        {"E", 1, "axhspan", 0.5, 1.0, 0, 1, {128.0, 121.0, 282.0, 275.0}, 13966.133},
        {"E", 1, "axhspan", 0.5, 1.0, 0.25, 0.5, {128.0, 198.0, 205.0, 275.0}, 3491.9004},
        {"E", 1, "axvspan", 1.0, 2.0, 0, 1, {140.913387, 198.0, 288.206555, 351.98356}, 11854.6078},
        {"E", 1, "axvspan", 3.0, 4.0, 0.5, 1, {50.992218, 81.452416, 154.669441, 219.732481}, 8892.9983},
        {"N", -1, "axhline", 1.0, 0, 0.25, 0, {205.0, 198.0, 282.0, 275.0}, 120.9518},
        {"N", -1, "axvline", 2.0, 0.25, 0.75, 0, {240.007951, 149.93504, 310.023853, 181.978347}, 77.0},
        {"N", -1, "axhspan", 0.5, 1.0, 0.25, 0.5, {205.0, 121.0, 282.0, 198.0}, 3491.9004},
        {"N", -1, "axvspan", 1.0, 2.0, 0, 1, {205.0, 133.913387, 358.98356, 281.206555}, 11854.6078},
        {"N", -1, "axvspan", 3.0, 4.0, 0.5, 1, {88.452416, 43.992218, 226.732481, 147.669441}, 8892.9983},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.zero) + " " + c.kind + " " + std::to_string(c.a));
        Figure fig({{"figsize", List{4, 4}}, {"dpi", 100}});
        PolarAxes *ax = polarAxes(fig, c.zero, c.direction);
        const QString kind = QString::fromLatin1(c.kind);
        Line2D *line = nullptr;
        Patch *span = nullptr;
        if (kind == QLatin1String("axhline"))
            line = ax->axhline(c.a, c.b, c.c);
        else if (kind == QLatin1String("axvline"))
            line = ax->axvline(c.a, c.b, c.c);
        else if (kind == QLatin1String("axhspan"))
            span = ax->axhspan(c.a, c.b, c.c, c.d);
        else
            span = ax->axvspan(c.a, c.b, c.c, c.d);
        render(fig);
        expectMeasure(line ? ofLine(*line) : ofPatch(*span), c.box, c.size);
        // The line keeps its two data points, as matplotlib's.
        if (line) {
            EXPECT_EQ(line->get_xdata().size(), 2u);
        }
    }
}

// Bars on polar axes are annular sectors, as matplotlib's, where they were drawn
// as four-cornered shapes with straight sides.
TEST(PolarAxes, BarsAreSectorsOfTheRings)
{
    struct Case {
        const char *zero;
        int direction;
        Bbox box[2];
        double area[2];
    };
    const Case cases[] = {
        {"E", 1, {{205.0, 198.0, 319.922981, 288.474258}, {89.494164, 157.484537, 174.155971, 267.123533}},
         {5332.7697, 5927.8145}},
        {"N", -1, {{205.0, 198.0, 295.474258, 312.922981}, {164.484537, 82.494164, 274.123533, 167.155971}},
         {5332.7697, 5927.8145}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.zero);
        Figure fig({{"figsize", List{4, 4}}, {"dpi", 100}});
        PolarAxes *ax = polarAxes(fig, c.zero, c.direction);
        BarContainer *bc = ax->bar({0.5, 3.0}, {1.5, 1.0}, List{0.8, 1.0}, List{0, 0.5});
        ax->set_rlim(0.0, 2.0);
        render(fig);
        ASSERT_EQ(bc->patches.size(), 2u);
        for (int i = 0; i < 2; ++i)
            expectMeasure(ofPatch(*bc->patches[size_t(i)]), c.box[i], c.area[i]);
    }
}

// The full circle at the radius of a horizontal line is what a user sees.
TEST(PolarAxes, AHorizontalLineIsDrawnAsTheCircle)
{
    Figure fig({{"figsize", List{4, 4}}, {"dpi", 100}});
    PolarAxes *ax = polarAxes(fig, "E", 1);
    ax->axhline(1.5, 0, 1, {{"color", "red"}, {"lw", 3}});
    const QImage img = render(fig);
    for (double theta : {0.3, 1.7, 2.9, 4.4, 5.8}) {
        const Point d = ax->polar_to_display(theta, 1.5);
        const QColor px = img.pixelColor(int(std::lround(d.x)), img.height() - int(std::lround(d.y)));
        EXPECT_GT(px.red(), 200) << theta;
        EXPECT_LT(px.green(), 100) << theta;
    }
}

// What runs past the radial limit is cut at the circle, as matplotlib cuts it to the
// axes patch, on the full circle as on a sector; a line that is not clipped shows.
TEST(PolarAxes, WhatIsPlottedStaysInsideTheCircle)
{
    for (bool clip : {true, false}) {
        SCOPED_TRACE(clip);
        Figure fig({{"figsize", List{4, 4}}, {"dpi", 100}});
        auto *ax = dynamic_cast<PolarAxes *>(fig.add_subplot(1, 1, 1, {{"projection", "polar"}}));
        ax->plot({M_PI / 4, M_PI / 4}, {0, 1.4}, {}, {{"color", "red"}, {"lw", 6}, {"clip_on", clip}});
        ax->set_rlim(0.0, 1.0);
        const QImage img = render(fig);
        auto red = [&](double r) {
            const Point d = ax->polar_to_display(M_PI / 4, r);
            const QColor px = img.pixelColor(int(std::lround(d.x)), img.height() - int(std::lround(d.y)));
            return px.red() > 200 && px.green() < 80;
        };
        // r = 1.3 at 45 degrees lies inside the square box, outside the circle.
        const Point corner = ax->polar_to_display(M_PI / 4, 1.3);
        ASSERT_TRUE(ax->bbox().contains(corner.x, corner.y));
        EXPECT_TRUE(red(0.5));
        EXPECT_TRUE(red(0.95));
        EXPECT_EQ(red(1.1), !clip);
        EXPECT_EQ(red(1.3), !clip);
    }
}

// The axis labels against matplotlib: below the theta labels and left of the box
// (or of radial labels standing outside a sector), and counted in the tight box.
TEST(PolarAxes, AxisLabelsAreDrawnWhereMatplotlibDrawsThem)
{
    struct Case {
        const char *name;
        double width, height;
        const char *zero;
        int direction;
        std::optional<std::pair<double, double>> sector;
        Bbox xlabel, ylabel, tight;   // bounds
    };
    const Case cases[] = {
        {"full", 4, 4, "E", 1, {}, Bbox::from_bounds(167.5, -2.0, 75.0, 14.0),
         Bbox::from_bounds(31.4444, 176.0625, 14.0, 43.875), Bbox::from_bounds(14.7431, -2.0, 371.6389, 380.4444)},
        {"N cw 0-120", 6.4, 4.8, "N", -1, std::pair{0.0, 120.0}, Bbox::from_bounds(290.5, 16.5222, 75.0, 14.0),
         Bbox::from_bounds(123.6444, 215.6625, 14.0, 43.875), Bbox::from_bounds(123.6444, 16.5222, 389.1556, 432.3222)},
        {"quarter", 6.4, 4.8, "E", 1, std::pair{0.0, 90.0}, Bbox::from_bounds(290.5, 26.2444, 75.0, 14.0),
         Bbox::from_bounds(112.5819, 215.6625, 14.0, 43.875), Bbox::from_bounds(112.5819, 26.2444, 427.6, 422.6)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Figure fig({{"figsize", List{c.width, c.height}}, {"dpi", 100}});
        auto *ax = dynamic_cast<PolarAxes *>(fig.add_subplot(1, 1, 1, {{"projection", "polar"}}));
        ax->plot({0.2, 0.6, 1.2}, {1, 2, 3.5});
        ax->set_theta_zero_location(QString::fromLatin1(c.zero));
        ax->set_theta_direction(c.direction);
        if (c.sector)
            ax->set_thetalim({{"thetamin", c.sector->first}, {"thetamax", c.sector->second}});
        ax->set_xlabel(QStringLiteral("theta label"));
        ax->set_ylabel(QStringLiteral("r label"));
        render(fig);
        // Glyph extents differ by a pixel or two; where the boxes stand is matplotlib's.
        const Bbox xb = ax->xaxis->get_label()->window_extent(100), yb = ax->yaxis->get_label()->window_extent(100);
        for (const auto &[got, want] : {std::pair{xb, c.xlabel}, std::pair{yb, c.ylabel}, std::pair{ax->get_tightbbox(), c.tight}}) {
            EXPECT_NEAR(got.x0, want.x0, 2.0);
            EXPECT_NEAR(got.y0, want.y0, 2.0);
            EXPECT_NEAR(got.x1, want.x1, 2.0);
            EXPECT_NEAR(got.y1, want.y1, 2.0);
        }
        // Drawn: the label's ink is in the picture.
        EXPECT_GT(xb.width(), 50);
    }
}

// Tight layout against matplotlib's (figure 4.72 x 3.92 inches, as the figure window
// shows one): the box leaves room for the theta labels and the axis labels, where it
// counted the circle alone and the labels at 90 and 270 degrees fell off the figure.
TEST(PolarAxes, TightLayoutMakesRoomForTheLabels)
{
    struct Case {
        bool labels;
        Bbox position, active, tight;   // bounds; figure fraction, then pixels
    };
    const Case cases[] = {
        {false, Bbox::from_bounds(0.04084, 0.10573, 0.92738, 0.78855), Bbox::from_bounds(0.17708, 0.10573, 0.6549, 0.78855),
         Bbox::from_bounds(47.326, 15.0, 372.75, 362.0)},
        {true, Bbox::from_bounds(0.04084, 0.15561, 0.92738, 0.73866), Bbox::from_bounds(0.1978, 0.15561, 0.61347, 0.73866),
         Bbox::from_bounds(57.104, 15.0, 353.194, 362.0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.labels);
        Figure fig({{"figsize", List{4.72, 3.92}}, {"dpi", 100}});
        auto *ax = dynamic_cast<PolarAxes *>(fig.add_subplot(1, 1, 1, {{"projection", "polar"}}));
        ax->plot({0, 1, 2, 3, 4, 5, 6}, {1, 2, 1.5, 3, 2.5, 2, 1});
        if (c.labels) {
            ax->set_xlabel(QStringLiteral("angle"));
            ax->set_ylabel(QStringLiteral("radius"));
        }
        fig.tight_layout();
        render(fig);
        const Bbox p = ax->get_position(true), a = ax->get_position(), t = ax->get_tightbbox();
        for (const auto &[got, want, tol] : {std::tuple{p, c.position, 2e-3}, std::tuple{a, c.active, 2e-3}, std::tuple{t, c.tight, 1.5}}) {
            EXPECT_NEAR(got.x0, want.x0, tol);
            EXPECT_NEAR(got.y0, want.y0, tol);
            EXPECT_NEAR(got.x1, want.x1, tol);
            EXPECT_NEAR(got.y1, want.y1, tol);
        }
        // Everything drawn lies inside the figure.
        EXPECT_GE(t.y0, 0.0);
        EXPECT_LE(t.y1, fig.bbox().height());
    }
}

// The two grids take what is set on them, as matplotlib's: a style given to grid()
// shows on the circles and the spokes, and either can be turned off alone.
TEST(PolarAxes, TheGridsShowTheirOwnStyleAndSwitch)
{
    struct Case {
        const char *name;
        bool thetaOff, radialOff;
        bool circle, spoke;   // matplotlib: red on the circle at r = 1, on the 45 degree spoke
    };
    const Case cases[] = {
        {"both", false, false, true, true},
        {"no theta grid", true, false, true, false},
        {"no radial grid", false, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Figure fig({{"figsize", List{4, 4}}, {"dpi", 100}});
        auto *ax = dynamic_cast<PolarAxes *>(fig.add_subplot(1, 1, 1, {{"projection", "polar"}}));
        ax->set_rlim(0.0, 2.0);
        ax->grid(true, QStringLiteral("major"), QStringLiteral("both"),
                 {{"color", "red"}, {"linestyle", "-"}, {"linewidth", 3}});
        if (c.thetaOff)
            ax->xaxis->grid(false, QStringLiteral("major"), {});
        if (c.radialOff)
            ax->yaxis->grid(false, QStringLiteral("major"), {});
        const QImage img = render(fig);
        auto red = [&](double t, double rr) {
            const Point d = ax->polar_to_display(t, rr);
            const QColor px = img.pixelColor(int(std::lround(d.x)), img.height() - int(std::lround(d.y)));
            return px.red() > 200 && px.green() < 80;
        };
        EXPECT_EQ(red(20 * M_PI / 180, 1.0), c.circle);
        EXPECT_EQ(red(M_PI / 4, 1.3), c.spoke);
    }
}

// Tick label settings show on the theta and radial labels, as matplotlib's
// (tick_params: the size, the colour, labels turned off).
TEST(PolarAxes, TickLabelSettingsShowOnTheFrameLabels)
{
    Figure fig({{"figsize", List{4, 4}}, {"dpi", 100}});
    auto *ax = dynamic_cast<PolarAxes *>(fig.add_subplot(1, 1, 1, {{"projection", "polar"}}));
    ax->plot({0.2, 1.0}, {1, 3});
    ax->tick_params(QStringLiteral("y"), {{"labelsize", 20}, {"labelcolor", "red"}});
    ax->tick_params(QStringLiteral("x"), {{"labelsize", 6}});
    QImage img = render(fig);
    ASSERT_FALSE(ax->radial_labels().empty());
    // matplotlib: radial labels 28 pixels high, theta labels 9.
    const auto &first = ax->radial_labels().front();
    EXPECT_NEAR(first.extent.height(), 28.0, 2.0);
    int reds = 0;
    for (int x = int(first.extent.x0); x <= int(first.extent.x1); ++x)
        for (int y = int(first.extent.y0); y <= int(first.extent.y1); ++y) {
            const QColor px = img.pixelColor(x, img.height() - 1 - y);
            reds += px.red() > 200 && px.green() < 90 && px.blue() < 90;
        }
    EXPECT_GT(reds, 10);
    const Bbox tight = ax->get_tightbbox(), box = ax->bbox();
    // The theta labels at 6 points stand less than 9 pixels plus their pad beyond the circle.
    EXPECT_LT(box.y0 - tight.y0, 19.5 + 6);
    ax->tick_params(QStringLiteral("y"), {{"labelleft", false}});
    render(fig);
    EXPECT_TRUE(ax->radial_labels().empty());
}

// Ticks fixed on the theta axis are the theta grid, as in matplotlib: labelled in
// whole degrees on a full circle, or by the labels given, and within a sector those
// inside it.
TEST(PolarAxes, FixedThetaTicksAreTheThetaGrid)
{
    Figure fig({{"figsize", List{4, 4}}, {"dpi", 100}});
    auto *ax = dynamic_cast<PolarAxes *>(fig.add_subplot(1, 1, 1, {{"projection", "polar"}}));
    ax->plot({0.2, 1.0}, {1, 3});
    ax->set_xticks({0, M_PI / 2, M_PI, 4.0});
    render(fig);
    QStringList labels;
    std::vector<double> ticks = ax->theta_ticks(&labels);
    ASSERT_EQ(ticks.size(), 4u);
    EXPECT_NEAR(ticks[3], 229.18311805232929, 1e-9);
    EXPECT_EQ(labels, (QStringList{"0°", "90°", "180°", "229°"}));   // matplotlib's
    ax->set_xticklabels({"a", "b", "c", "d"});
    render(fig);
    ax->theta_ticks(&labels);
    EXPECT_EQ(labels, (QStringList{"a", "b", "c", "d"}));
    ax->set_thetamax(120);
    render(fig);
    ticks = ax->theta_ticks(&labels);
    EXPECT_EQ(ticks, (std::vector<double>{0, 90}));
    EXPECT_EQ(labels, (QStringList{"a", "b"}));
}

// A log (or symlog) radial axis spreads the radii by its scale: the decades lie
// evenly apart, their grid circles and labels with them; the inverse maps back.
TEST(PolarAxes, ARadialScaleSpreadsTheRadii)
{
    struct Case {
        const char *scale;
        Record kw;
        double r;
        double fraction;   // of the way from the radial minimum to the maximum
    };
    const Case cases[] = {
        {"log", Record{}, 10.0, 0.5},
        {"log", Record{}, std::sqrt(10.0), 0.25},
        // 0..1 linear over linscale / (1 - 1/base) = 10/9 of a decade, then decades.
        {"symlog", Record{{"linthresh", 1.0}}, 10.0, 19.0 / 28.0},
        {"linear", Record{}, 10.0, 0.1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.scale) + " r=" + std::to_string(c.r));
        Figure fig({{"figsize", List{4, 4}}, {"dpi", 100}});
        auto *ax = dynamic_cast<PolarAxes *>(fig.add_subplot(1, 1, 1, {{"projection", "polar"}}));
        ax->plot({0.0, 3.0}, {1.0, 100.0});
        ax->set_yscale(c.scale, c.kw);
        ax->set_rlim(QLatin1String(c.scale) == QLatin1String("log") ? 1.0 : 0.0, 100.0);
        ax->set_rticks({c.r});
        ax->grid(true, QStringLiteral("major"), QStringLiteral("y"), {{"color", "red"}, {"linestyle", "-"}, {"linewidth", 3}});
        const QImage img = render(fig);
        const Point centre = ax->polar_to_display(0.0, ax->get_rmin());
        const double R = ax->polar_to_display(0.0, 100.0).x - centre.x;
        const Point at = ax->polar_to_display(0.0, c.r);
        EXPECT_NEAR(at.x - centre.x, c.fraction * R, 1e-6 * R);
        const Point back = ax->transData()->inverted()->transform(at);
        EXPECT_NEAR(back.y, c.r, 1e-9 * c.r);
        // The grid circle at the tick, and its label starting on it.
        const Point ring = ax->polar_to_display(70 * M_PI / 180, c.r);
        const QColor px = img.pixelColor(int(std::lround(ring.x)), img.height() - int(std::lround(ring.y)));
        EXPECT_TRUE(px.red() > 200 && px.green() < 80) << px.name().toStdString();
        ASSERT_EQ(ax->radial_labels().size(), 1u);
        const Point a = ax->radial_labels()[0].anchor;
        EXPECT_NEAR(std::hypot(a.x - centre.x, a.y - centre.y), c.fraction * R, 1e-6 * R);
    }
}

// Radial ticks beyond the data widen the radial limits to them, as matplotlib's
// set_rticks does, also when the autoscaling of the plotted data is still due.
TEST(PolarAxes, RadialTicksBeyondTheDataWidenTheLimits)
{
    Figure fig;
    auto *ax = dynamic_cast<PolarAxes *>(fig.add_subplot(1, 1, 1, {{"projection", "polar"}}));
    ax->plot({0.0, 6.0}, {5.0, 10.0});
    ax->set_rticks({6, 8, 12});
    render(fig);
    EXPECT_EQ(ax->get_ylim(), std::make_pair(0.0, 12.0));   // matplotlib: (0.0, 12.0)
    QStringList labels;
    EXPECT_EQ(ax->r_ticks(&labels), (std::vector<double>{6, 8, 12}));
    EXPECT_EQ(labels, (QStringList{"6", "8", "12"}));
}

// Autoscaled radial limits as matplotlib's: data from 0 start the axis at 0, the
// margin stopping at the radial axis's sticky edge there (the margin took it below 0:
// a ring of negative radii round the centre, labelled "0"); data above 0 are drawn
// from 0 too; data below 0 keep their margin, and data all at 0 are widened round it.
TEST(PolarAxes, TheRadialAxisStartsAtZeroForDataFromZeroUp)
{
    struct Case {
        std::vector<double> r;
        std::pair<double, double> ylim;   // matplotlib 3.6
        bool autoscaled;                  // so already before the first draw
    };
    const Case cases[] = {
        {{0, 5, 10}, {0.0, 10.5}, true},
        {{0, 5e-05, 0.0001}, {0.0, 0.000105}, true},
        {{0.5, 1.5, 2.5}, {0.0, 2.6}, false},
        {{100, 100.5, 101}, {0.0, 101.05}, false},
        {{-3, 2, 7}, {-3.5, 7.5}, true},
        {{0, 0, 0}, {-0.05500000000000001, 0.05500000000000001}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.r.back());
        Figure fig;
        auto *ax = dynamic_cast<PolarAxes *>(fig.add_subplot(1, 1, 1, {{"projection", "polar"}}));
        ax->plot({0.0, 1.0, 2.0}, c.r);
        // As autoscaled (what the figure's records read) and as drawn.
        for (const bool drawn : {false, true}) {
            if (!drawn && !c.autoscaled) continue;
            if (drawn) render(fig);
            EXPECT_NEAR(ax->get_ylim().first, c.ylim.first, 1e-12 * std::abs(c.ylim.second)) << drawn;
            EXPECT_NEAR(ax->get_ylim().second, c.ylim.second, 1e-12 * std::abs(c.ylim.second)) << drawn;
        }
    }
    // A scatter from 0 as well (matplotlib: 0 to 5.25).
    Figure fig;
    auto *ax = dynamic_cast<PolarAxes *>(fig.add_subplot(1, 1, 1, {{"projection", "polar"}}));
    ax->scatter({0.0, 1.0, 2.0}, {0.0, 4.0, 5.0});
    render(fig);
    EXPECT_NEAR(ax->get_ylim().first, 0.0, 1e-12);
    EXPECT_NEAR(ax->get_ylim().second, 5.25, 1e-12);
}

// The pointer over polar axes reads as matplotlib 3.6's polar axes read it: the angle
// in half turns and degrees from the zero direction, the radius, each with the digits
// one pixel around the point resolves.
TEST(PolarAxes, ThePointersPlaceReadsAsAngleAndRadius)
{
    struct Case {
        const char *zero;
        int direction;
        double r0, r1, theta, r;
        const char16_t *shown;
    };
    const Case cases[] = {
        {"E", 1, 0, 1, 0.7853981, 0.5151, u"\u03b8=0.250\u03c0 (45.0\u00b0), r=0.515"},
        {"N", -1, 0, 1, 2.5, 0.25, u"\u03b8=0.796\u03c0 (143\u00b0), r=0.250"},
        {"E", 1, 0, 10, -1.0, 7.777, u"\u03b8=1.682\u03c0 (302.7\u00b0), r=7.78"},   // a negative angle
        {"E", 1, 0, 1000, 3.14159, 123.456, u"\u03b8=1.00\u03c0 (180\u00b0), r=123."},
        {"W", 1, 2, 3, 5.5, 2.5, u"\u03b8=1.751\u03c0 (315.1\u00b0), r=2.500"},
        {"E", 1, 0, 1000, 0.5, 99.95, u"\u03b8=0.16\u03c0 (29\u00b0), r=1.0e+02"},   // rounded into the next power of ten
    };
    for (const Case &c : cases) {
        Figure fig;
        PolarAxes *ax = polarAxes(fig, c.zero, c.direction);
        ax->set_rlim(c.r0, c.r1);
        EXPECT_EQ(ax->format_coord(c.theta, c.r).toStdString(), QString::fromUtf16(c.shown).toStdString())
            << c.zero << " " << c.theta << " " << c.r;
    }
}
