/*
 * Maps points between coordinate systems with four kinds of transform kept in the unnamed
 * namespace: a matrix, a chain of two, one transform per axis, and a pair of functions. The
 * factories at the end build them as shared pointers, and the base class supplies generic versions
 * of the array, path and box operations. A matrix transform holds a function instead of a matrix
 * and calls it at each use, so results follow the source's present state. Chains, blends and
 * inverses keep that link, because they hold functions or child transforms.
 */
#include "plot/transforms.h"

namespace velmora::plot {

void Transform::transform_many(double *xs, double *ys, size_t n) const
{
    // Both results are computed before either array is written, as the new y may depend on the old
    // x.
    for (size_t i = 0; i < n; ++i) {
        const Point p = transform(Point{xs[i], ys[i]});
        xs[i] = p.x;
        ys[i] = p.y;
    }
}

Path Transform::transform_path(const Path &p) const
{
    if (is_affine())
        return p.transformed(affine());
    // Non-affine: straight segments are mapped point by point (a curve's control
    // points too, which is what the scales of this engine need).
    std::vector<Point> v = p.vertices();
    for (Point &q : v)
        q = transform(q);
    return Path(std::move(v), p.codes());
}

Bbox Transform::transform_bbox(const Bbox &b) const
{
    // For a separable transform two opposite corners decide the whole box. Their order is kept, so
    // a transform that flips x returns a box with x0 greater than x1; the four-corner case below
    // orders its result through min and max.
    const Point p0 = transform(Point{b.x0, b.y0});
    const Point p1 = transform(Point{b.x1, b.y1});
    if (is_separable() || is_affine())
        return {p0.x, p0.y, p1.x, p1.y};
    const Point p2 = transform(Point{b.x0, b.y1});
    const Point p3 = transform(Point{b.x1, b.y0});
    return {std::min({p0.x, p1.x, p2.x, p3.x}), std::min({p0.y, p1.y, p2.y, p3.y}),
            std::max({p0.x, p1.x, p2.x, p3.x}), std::max({p0.y, p1.y, p2.y, p3.y})};
}

namespace {

// Each query calls f_ anew, so two queries can see different matrices when the source changes in
// between. Methods that need several coefficients therefore fetch the matrix once into a local.
class AffineT : public Transform {
public:
    explicit AffineT(std::function<Affine2D()> f) : f_(std::move(f)) {}
    Point transform(Point p) const override { return f_().apply(p); }
    void transform_many(double *xs, double *ys, size_t n) const override
    {
        const Affine2D m = f_();
        for (size_t i = 0; i < n; ++i) {
            const double x = xs[i], y = ys[i];
            xs[i] = m.a * x + m.c * y + m.e;
            ys[i] = m.b * x + m.d * y + m.f;
        }
    }
    TransformPtr inverted() const override
    {
        // The copy frees the inverse from this object's lifetime, and inverting inside the lambda
        // keeps it in step with a changing source.
        auto f = f_;
        return std::make_shared<AffineT>([f]() { return f().inverted(); });
    }
    bool is_affine() const override { return true; }
    Affine2D affine() const override { return f_(); }
    bool is_separable() const override
    {
        const Affine2D m = f_();
        return m.b == 0 && m.c == 0;
    }
    double transform_x(double x) const override
    {
        // Leaves out the m.c * y term, so it agrees with transform() only while c is 0.
        const Affine2D m = f_();
        return m.a * x + m.e;
    }
    double transform_y(double y) const override
    {
        const Affine2D m = f_();
        return m.d * y + m.f;
    }

private:
    std::function<Affine2D()> f_;
};

class CompositeT : public Transform {
public:
    CompositeT(TransformPtr a, TransformPtr b) : a_(std::move(a)), b_(std::move(b)) {}
    Point transform(Point p) const override { return b_->transform(a_->transform(p)); }
    void transform_many(double *xs, double *ys, size_t n) const override
    {
        // The product matrix saves the second pass over the arrays. Up to 16 points, or with a
        // non-affine member, the two passes below run in the order a, then b.
        if (n > 16 && a_->is_affine() && b_->is_affine()) {
            // One pass with the product matrix.
            const Affine2D m = a_->affine().then(b_->affine());
            for (size_t i = 0; i < n; ++i) {
                const double x = xs[i], y = ys[i];
                xs[i] = m.a * x + m.c * y + m.e;
                ys[i] = m.b * x + m.d * y + m.f;
            }
            return;
        }
        a_->transform_many(xs, ys, n);
        b_->transform_many(xs, ys, n);
    }
    // Undoing a chain runs backwards: b's inverse first, then a's.
    TransformPtr inverted() const override { return std::make_shared<CompositeT>(b_->inverted(), a_->inverted()); }
    bool is_affine() const override { return a_->is_affine() && b_->is_affine(); }
    Affine2D affine() const override { return a_->affine().then(b_->affine()); }
    bool is_separable() const override { return a_->is_separable() && b_->is_separable(); }
    double transform_x(double x) const override { return b_->transform_x(a_->transform_x(x)); }
    double transform_y(double y) const override { return b_->transform_y(a_->transform_y(y)); }

private:
    TransformPtr a_, b_;
};

class BlendedT : public Transform {
public:
    BlendedT(TransformPtr x, TransformPtr y) : x_(std::move(x)), y_(std::move(y)) {}
    Point transform(Point p) const override { return {x_->transform_x(p.x), y_->transform_y(p.y)}; }
    void transform_many(double *xs, double *ys, size_t n) const override
    {
        for (size_t i = 0; i < n; ++i) {
            xs[i] = x_->transform_x(xs[i]);
            ys[i] = y_->transform_y(ys[i]);
        }
    }
    TransformPtr inverted() const override { return std::make_shared<BlendedT>(x_->inverted(), y_->inverted()); }
    bool is_affine() const override { return x_->is_affine() && y_->is_affine(); }
    Affine2D affine() const override
    {
        // If x_ scales by 2 and shifts by 5 while y_ scales by 3 without a shift, the result is
        // {2, 0, 0, 3, 5, 0}. The y part of x_ and the x part of y_ play no role.
        const Affine2D ax = x_->affine(), ay = y_->affine();
        return {ax.a, 0, 0, ay.d, ax.e, ay.f};
    }
    bool is_separable() const override { return true; }
    double transform_x(double x) const override { return x_->transform_x(x); }
    double transform_y(double y) const override { return y_->transform_y(y); }

private:
    TransformPtr x_, y_;
};

class SeparableT : public Transform {
public:
    using F = std::function<double(double)>;
    SeparableT(F fx, F fy, F ifx, F ify, std::function<int()> identity)
        : fx_(std::move(fx)), fy_(std::move(fy)), ifx_(std::move(ifx)), ify_(std::move(ify)), identity_(std::move(identity))
    {
    }
    Point transform(Point p) const override { return {fx_(p.x), fy_(p.y)}; }
    void transform_many(double *xs, double *ys, size_t n) const override
    {
        // Asked once per array. A value of 1 leaves xs untouched and maps only ys; without an
        // identity_ function the 0 sends both arrays through theirs.
        const int id = identity_ ? identity_() : 0;
        if (!(id & 1))
            for (size_t i = 0; i < n; ++i)
                xs[i] = fx_(xs[i]);
        if (!(id & 2))
            for (size_t i = 0; i < n; ++i)
                ys[i] = fy_(ys[i]);
    }
    // The function pairs swap places while identity_ stays, as the inverse of an identity is an
    // identity too.
    TransformPtr inverted() const override { return std::make_shared<SeparableT>(ifx_, ify_, fx_, fy_, identity_); }
    // While both functions are the identity, this is the identity matrix.
    bool is_affine() const override { return identity_ && identity_() == 3; }
    // Describes the mapping only while is_affine() holds, so callers must ask that first, as
    // CompositeT::transform_many does.
    Affine2D affine() const override { return {}; }
    bool is_separable() const override { return true; }
    double transform_x(double x) const override { return fx_(x); }
    double transform_y(double y) const override { return fy_(y); }

private:
    F fx_, fy_, ifx_, ify_;
    std::function<int()> identity_;
};

Affine2D unit_to(const Bbox &b)
{
    // (0, 0) lands on (x0, y0). With x0 = 10 and a width of 200, x = 0.5 gives 200 * 0.5 + 10 =
    // 110.
    return Affine2D(b.width(), 0, 0, b.height(), b.x0, b.y0);
}

} // namespace

TransformPtr identity_transform()
{
    static const TransformPtr id = affine_transform(Affine2D());
    return id;
}

TransformPtr affine_transform(const Affine2D &a)
{
    return std::make_shared<AffineT>([a]() { return a; });
}

TransformPtr dynamic_affine(std::function<Affine2D()> f)
{
    return std::make_shared<AffineT>(std::move(f));
}

TransformPtr compose(const TransformPtr &a, const TransformPtr &b)
{
    return std::make_shared<CompositeT>(a, b);
}

TransformPtr blended(const TransformPtr &xt, const TransformPtr &yt)
{
    return std::make_shared<BlendedT>(xt, yt);
}

TransformPtr bbox_transform_to(std::function<Bbox()> f)
{
    // f runs at each use, so the transform tracks a box that moves or resizes.
    return dynamic_affine([f]() { return unit_to(f()); });
}

TransformPtr bbox_transform_from(std::function<Bbox()> f)
{
    return dynamic_affine([f]() { return unit_to(f()).inverted(); });
}

TransformPtr separable(std::function<double(double)> fx, std::function<double(double)> fy,
                       std::function<double(double)> ifx, std::function<double(double)> ify,
                       std::function<int()> identity)
{
    return std::make_shared<SeparableT>(std::move(fx), std::move(fy), std::move(ifx), std::move(ify), std::move(identity));
}

} // namespace velmora::plot
