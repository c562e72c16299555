#pragma once
// Transforms between coordinate systems (data, axes fraction, figure fraction,
// display pixels). Transforms are shared, immutable objects; the dynamic ones
// (those that follow an axes box or view limits) read their source each time they
// are applied, so a layout change needs no rebuilt transform.
#include "plot/geometry.h"

#include <functional>
#include <memory>

namespace velmora::plot {

class Transform;
using TransformPtr = std::shared_ptr<const Transform>;

class Transform : public std::enable_shared_from_this<Transform> {
public:
    virtual ~Transform() = default;
    virtual Point transform(Point p) const = 0;
    Point transform(double x, double y) const { return transform(Point{x, y}); }
    // In-place transform of n points.
    virtual void transform_many(double *xs, double *ys, size_t n) const;
    virtual TransformPtr inverted() const = 0;
    // An affine transform returns its current matrix here.
    virtual bool is_affine() const { return false; }
    virtual Affine2D affine() const { return {}; }
    // Separable: x' depends only on x and y' only on y.
    virtual bool is_separable() const { return false; }
    virtual double transform_x(double x) const { return transform(Point{x, 0}).x; }
    virtual double transform_y(double y) const { return transform(Point{0, y}).y; }
    // Path through the transform (curves stay curves only for affine transforms).
    Path transform_path(const Path &p) const;
    Bbox transform_bbox(const Bbox &b) const;
};

// Whether the transform bends straight segments (the polar projection: neither
// affine nor separable). Artists with interpolation steps cut their segments into
// that many pieces before such a transform, as matplotlib's Path does.
inline bool bends_straight_lines(const Transform &t)
{
    return !t.is_affine() && !t.is_separable();
}

TransformPtr identity_transform();
TransformPtr affine_transform(const Affine2D &a);
// An affine matrix that is computed whenever the transform is applied.
TransformPtr dynamic_affine(std::function<Affine2D()> f);
// a, then b.
TransformPtr compose(const TransformPtr &a, const TransformPtr &b);
// x through xt, y through yt (both separable).
TransformPtr blended(const TransformPtr &xt, const TransformPtr &yt);
// Maps the unit square onto the box that f gives (display pixels, say).
TransformPtr bbox_transform_to(std::function<Bbox()> f);
// Maps the box f gives onto the unit square.
TransformPtr bbox_transform_from(std::function<Bbox()> f);
// Separable non-linear transform from two functions and their inverses. identity,
// if given, tells which of the two are currently the identity (bit 0: x, bit 1: y),
// which many-point transforms then skip.
TransformPtr separable(std::function<double(double)> fx, std::function<double(double)> fy,
                       std::function<double(double)> ifx, std::function<double(double)> ify,
                       std::function<int()> identity = {});

} // namespace velmora::plot
