// Shapes cut to the part of the device that can be seen, before Qt fills or strokes
// them: Qt's rasterizer walks every row a shape spans (up to millions of rows for a
// view zoomed far into the data, and without end for corners at infinity), so a
// polygon or line reaching far beyond the view is cut to the view with a margin
// first. Inside the rectangle the cut shapes cover the same pixels: a cut polygon
// keeps the winding number of every point inside (so either fill rule fills the
// same), and a cut line keeps its segments inside; what the cut adds runs along the
// rectangle's edges, which the margin keeps out of sight.
//
// Corners are finite (NaN and infinity are for the caller to leave out). The
// arithmetic does not overflow for any finite corners, up to the largest doubles.
#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <vector>

namespace velmora::plot {

// Whether the two boxes overlap or touch (an empty box, such as a straight
// horizontal line's, included).
bool boxes_meet(const QRectF &a, const QRectF &b);

// Whether the box lies within the rectangle (edges included).
bool box_within(const QRectF &box, const QRectF &rect);

// The closed polygon of n corners cut to the rectangle (Sutherland-Hodgman), into
// out (cleared first; repeated corners merged). Fewer than 3 corners left: nothing
// of the polygon is inside, out is empty.
void clip_polygon(const QPointF *corners, int n, const QRectF &rect, std::vector<QPointF> &out);

// The parts of a polyline of n points inside the rectangle, appended to out as
// pieces of at least 2 points, each piece's first index appended to starts. A
// closed polyline also takes the segment from its last point back to its first; a
// closed one left whole ends on its first point again, and where it is cut the
// pieces on either side of its first point are one piece.
void clip_polyline(const QPointF *points, int n, const QRectF &rect, bool closed, std::vector<QPointF> &out,
                   std::vector<int> &starts);

// A path cut for filling: each of its sub-paths cut as a closed polygon, its curves
// first flattened to within a quarter of a pixel where they reach the rectangle;
// the fill rule kept.
QPainterPath clip_path_for_fill(const QPainterPath &path, const QRectF &rect);

// A path cut for stroking: each sub-path (curves flattened as for filling) cut as a
// polyline, closed where it ends on its start as Qt's stroker takes it.
QPainterPath clip_path_for_stroke(const QPainterPath &path, const QRectF &rect);

} // namespace velmora::plot
