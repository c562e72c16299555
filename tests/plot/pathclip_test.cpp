// Shapes cut to the view before Qt draws them: polygons keep every point of the
// rectangle inside or outside as before (by either fill rule), lines keep their
// segments inside in pieces, and corners far off, up to the largest doubles, cost no
// precision near the view.
#include "plot/pathclip.h"

#include <QPainterPath>
#include <QPolygonF>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

using namespace velmora::plot;

namespace {

const QRectF kRect(0, 0, 100, 100);

double area(const std::vector<QPointF> &p)
{
    double a = 0;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        a += p[j].x() * p[i].y() - p[i].x() * p[j].y();
    return std::fabs(a) / 2;
}

// How many times the closed polygon winds around the point (signed).
int winding(const std::vector<QPointF> &p, QPointF q)
{
    int w = 0;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        const QPointF a = p[j], b = p[i];
        const double side = (b.x() - a.x()) * (q.y() - a.y()) - (q.x() - a.x()) * (b.y() - a.y());
        if (a.y() <= q.y() && b.y() > q.y() && side > 0)
            ++w;
        else if (a.y() > q.y() && b.y() <= q.y() && side < 0)
            --w;
    }
    return w;
}

} // namespace

TEST(PathClip, PolygonsKeepWhatLiesInsideTheRectangle)
{
    // Each polygon's cut keeps the winding number of every point inside the
    // rectangle (so both fill rules fill the same there); corners stay within it.
    // Corners far off are checked by the area kept (their winding cannot be worked
    // out in doubles).
    struct Case {
        const char *name;
        std::vector<QPointF> corners;
        double area; // of what lies inside the rectangle; < 0: not checked
        bool far = false;
    };
    const double big = 1.7e308;
    const std::vector<Case> cases{
        {"inside, left as it is", {{10, 10}, {60, 20}, {30, 70}}, 1400},
        {"across the left edge", {{-50, 10}, {50, 10}, {50, 60}, {-50, 60}}, 2500},
        {"a star crossing corners, hole and all", {{50, -40}, {80, 130}, {-30, 20}, {130, 20}, {20, 130}}, -1},
        {"wound twice round the middle", {{-20, -20}, {120, -20}, {120, 120}, {-20, 120}, {-20, -20}, {120, -20}, {120, 120}, {-20, 120}}, -1},
        {"a triangle to corners at 1e300", {{50, 50}, {1e300, 50}, {50, 1e300}}, 2500, true},
        {"around the rectangle from the largest doubles", {{-big, -big}, {big, -big}, {0, big}}, 10000, true},
        {"wholly outside", {{200, 200}, {300, 200}, {250, 300}}, 0},
        {"a far sliver beside the rectangle", {{-big, -1}, {big, -1}, {big, -2}}, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QPointF> cut;
        clip_polygon(c.corners.data(), int(c.corners.size()), kRect, cut);
        for (const QPointF &p : cut) {
            EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
            EXPECT_TRUE(kRect.contains(p)) << p.x() << " " << p.y();
        }
        if (c.area == 0) {
            EXPECT_TRUE(cut.empty());
            continue;
        }
        ASSERT_GE(cut.size(), 3u);
        if (c.area > 0) {
            EXPECT_NEAR(area(cut), c.area, 1e-9 * c.area);
        }
        if (c.far)
            continue;
        for (double y = 0.513; y < 100; y += 2.97)
            for (double x = 0.517; x < 100; x += 2.97)
                ASSERT_EQ(winding(cut, {x, y}), winding(c.corners, {x, y})) << x << " " << y;
    }
}

TEST(PathClip, AnEdgeFromNearByToFarOffIsCutWhereItCrosses)
{
    // The edge from (50, 50) rising at a slope of 2 leaves the rectangle at (75, 100)
    // wherever its far end lies; worked out from the far end, 1e300 away, the place
    // would be lost.
    for (const double far : {1e3, 1e12, 1e300, 8e307}) {
        SCOPED_TRACE(far);
        const std::vector<QPointF> tri{{50, 50}, {far, 50 + 2 * (far - 50)}, {far, 50}};
        std::vector<QPointF> cut;
        clip_polygon(tri.data(), 3, kRect, cut);
        bool found = false;
        for (const QPointF &p : cut)
            found = found || (std::fabs(p.x() - 75) < 1e-9 && p.y() == 100);
        EXPECT_TRUE(found);
        std::vector<QPointF> line;
        std::vector<int> starts;
        clip_polyline(tri.data(), 2, kRect, false, line, starts);
        ASSERT_EQ(line.size(), 2u);
        EXPECT_EQ(line[0], QPointF(50, 50));
        EXPECT_NEAR(line[1].x(), 75, 1e-9);
        EXPECT_EQ(line[1].y(), 100);
    }
}

TEST(PathClip, LinesAreCutIntoTheirPiecesInside)
{
    struct Case {
        const char *name;
        std::vector<QPointF> points;
        bool closed;
        std::vector<std::vector<QPointF>> pieces;
    };
    const std::vector<Case> cases{
        {"inside, whole", {{10, 10}, {90, 10}, {90, 90}}, false, {{{10, 10}, {90, 10}, {90, 90}}}},
        {"out, in and out again", {{-50, 50}, {50, 50}, {50, 150}, {60, 150}, {60, 50}, {150, 50}}, false,
         {{{0, 50}, {50, 50}, {50, 100}}, {{60, 100}, {60, 50}, {100, 50}}}},
        {"from far to far across", {{-1e300, 50}, {1e300, 50}}, false, {{{0, 50}, {100, 50}}}},
        {"wholly outside", {{-10, -10}, {-10, 200}, {200, 200}}, false, {}},
        {"a ring left whole ends on its start", {{10, 10}, {90, 10}, {50, 90}}, true,
         {{{10, 10}, {90, 10}, {50, 90}, {10, 10}}}},
        {"a ring cut past an edge goes on through its start", {{50, 50}, {150, 50}, {150, 90}, {50, 90}}, true,
         {{{100, 90}, {50, 90}, {50, 50}, {100, 50}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QPointF> out;
        std::vector<int> starts;
        clip_polyline(c.points.data(), int(c.points.size()), kRect, c.closed, out, starts);
        std::vector<std::vector<QPointF>> pieces;
        for (size_t s = 0; s < starts.size(); ++s)
            pieces.emplace_back(out.begin() + starts[s], s + 1 < starts.size() ? out.begin() + starts[s + 1] : out.end());
        EXPECT_EQ(pieces, c.pieces);
    }
}

TEST(PathClip, PathsForFillAndStrokeKeepTheirRuleAndCurvesInside)
{
    // A parabola 3e9 wide whose apex lies in the middle of the rectangle, closed far
    // above: cut for filling, it covers the rectangle as the curve does to within a
    // pixel (flattened whole, its pieces would be hundreds of pixels off there); cut
    // for stroking, the curve is one piece across it. Both stay within the rectangle.
    const double w = 1e9;
    QPainterPath bowl;
    // y = 50 + (x - 50)^2 / 1e9 from x - 50 = -1e9 to 2e9: the apex a third of the
    // way along, where no halving of the curve lands.
    bowl.moveTo(50 - w, 50 + w);
    bowl.quadTo(50 + w / 2, 50 - 2 * w, 50 + 2 * w, 50 + 4 * w);
    bowl.closeSubpath();
    bowl.setFillRule(Qt::OddEvenFill);
    const QPainterPath fill = clip_path_for_fill(bowl, kRect);
    const QPainterPath stroke = clip_path_for_stroke(bowl, kRect);
    EXPECT_EQ(fill.fillRule(), Qt::OddEvenFill);
    for (const QPainterPath *p : {&fill, &stroke}) {
        ASSERT_FALSE(p->isEmpty());
        EXPECT_TRUE(kRect.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(p->controlPointRect()));
    }
    for (double x = 10; x <= 90; x += 10) {
        EXPECT_TRUE(fill.contains(QPointF(x, 51))) << x;
        EXPECT_FALSE(fill.contains(QPointF(x, 49))) << x;
    }
    const QList<QPolygonF> line = stroke.toSubpathPolygons();
    ASSERT_EQ(line.size(), 1);
    EXPECT_EQ(line[0].front().x(), 0);
    EXPECT_EQ(line[0].back().x(), 100);
}
